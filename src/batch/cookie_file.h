#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cookie.h"

namespace velliper {

// The cookies of a Netscape cookies.txt file, the form curl and wget read
// and write: a line per cookie of seven fields split by tabs (domain, whether
// subdomains share it, path, secure, expiry, name, value), "#HttpOnly_"
// before the domain of an HTTP-only cookie, other lines beginning with # and
// blank lines skipped. False with `error` naming the first line that is
// none of these.
bool ParseCookieFile(std::string_view text, std::vector<Cookie>& cookies, std::string& error);

// The file of `cookies`, with its usual heading.
std::string CookieFileText(const std::vector<Cookie>& cookies);

}  // namespace velliper
