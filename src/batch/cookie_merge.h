#pragma once

#include <vector>

#include "core/cookie.h"

namespace velliper {

// The cookies of sessions that each began with `given`, as one jar: every
// cookie a page set or changed in any of them (a later session's over an
// earlier's), and of the cookies given, those that every session still holds.
std::vector<Cookie> MergedCookies(const std::vector<Cookie>& given,
                                  const std::vector<std::vector<Cookie>>& held);

}  // namespace velliper
