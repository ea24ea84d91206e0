/*
 * Picks the cache folder from environment values, asking the password database when HOME is unset
 * or empty.
 */
#include "platform/cache_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace velliper::platform {

std::string CacheFolderFrom(const char* xdg_cache_home, const char* home) {
  // An empty or relative value, such as "cache", fails this test and the home folder is used.
  if (xdg_cache_home != nullptr && xdg_cache_home[0] == '/') return xdg_cache_home;
  std::string base = home != nullptr ? home : "";
  return base + "/.cache";
}

std::string UserCacheFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr) home = pw->pw_dir;
  }
  return CacheFolderFrom(std::getenv("XDG_CACHE_HOME"), home);
}

}  // namespace velliper::platform
