/*
 * Checks how DownloadFileName reduces a suggested name to a bare file name: slashes and
 * backslashes both end a folder part, leading dots and outer spaces go, and an empty remainder or
 * an embedded NUL gives "download".
 */
#include "browser/download_name.h"

#include <gtest/gtest.h>

namespace velliper {
namespace {

TEST(DownloadFileName, KeepsOnlyTheLastPartOfTheName) {
  struct Case {
    // A std::string with an explicit length can hold the NUL row; a C string would end at `a`.
    std::string suggested;
    std::string name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},  // no folder, and no hidden file
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\x\\evil.exe", "evil.exe"},
      {"dir/", "download"},
      {"..", "download"},
      {"", "download"},
      {"  spaced name.txt ", "spaced name.txt"},
      {std::string("a\0b", 3), "download"},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadFileName(c.suggested), c.name) << c.suggested;
}

}  // namespace
}  // namespace velliper
