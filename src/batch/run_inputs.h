#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/page_list.h"
#include "core/cookie.h"

namespace velliper {

// What a run reads before its pages, each false with `error`.

// The list of --urls (a file, "-" for standard input, or an http or https
// address; a list, a sitemap or a sitemap index, gzip'd or not), with the
// pages of every sitemap an index names; or the arguments. Numbered over
// all of them, in the order read, for the shards.
bool ReadPages(const DumpOptions& options, std::vector<PageRequest>& pages, std::string& error);

// The cookies of --cookies.
bool ReadCookieFile(const std::string& path, std::vector<Cookie>& cookies, std::string& error);

}  // namespace velliper
