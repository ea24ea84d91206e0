#pragma once

#include <string>

namespace velliper::platform {

// The user's cache folder by the XDG rule: $XDG_CACHE_HOME when it is an
// absolute path, else the home folder followed by "/.cache".
std::string CacheFolderFrom(const char* xdg_cache_home, const char* home);

// The same rule on this process's environment.
std::string UserCacheFolder();

}  // namespace velliper::platform
