/*
 * Checks the choice of the cache folder with the two settings passed as arguments, so the
 * environment of the test process is neither read nor changed.
 */
#include "platform/cache_folder.h"

#include <gtest/gtest.h>

namespace velliper::platform {
namespace {

TEST(CacheFolderFrom, TakesAnAbsoluteXdgCacheHomeElseHomeCache) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/var/cache/u", "/home/u", "/var/cache/u"},
      {"/var/cache/u/", "/home/u", "/var/cache/u/"},  // kept as set
      {"relative/cache", "/home/u", "/home/u/.cache"},
      {"", "/home/u", "/home/u/.cache"},
      {nullptr, "/home/u", "/home/u/.cache"},
      {nullptr, nullptr, "/.cache"},
  };
  for (const Case& c : cases) {
    // Null stands for an unset variable and must not be streamed as a C string.
    EXPECT_EQ(CacheFolderFrom(c.xdg, c.home), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace velliper::platform
