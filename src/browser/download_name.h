#pragma once

#include <string>
#include <string_view>

namespace velliper {

// The file name to propose for a download from the name a server suggests:
// only its last part, never a folder (neither "/" nor "\" separates one in
// the result), and "download" where nothing usable is left.
std::string DownloadFileName(std::string_view suggested);

}  // namespace velliper
