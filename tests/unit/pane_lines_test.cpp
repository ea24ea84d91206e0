/*
 * Tests that PaneLines returns the rows of a TextRows, as broken at CR LF and wrapped at a column
 * count, without a last row that is empty.
 */
#include "output/pane_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velliper {
namespace {

using Lines = std::vector<std::string_view>;

TEST(PaneLines, AreTheRowsWithoutAnEmptyLastOne) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 0, {}},
      {"a", 0, {"a"}},
      {"a\r\nb", 0, {"a", "b"}},
      {"a\r\nb\r\n", 0, {"a", "b"}},
      {"a\r\nb\r\n\r\n", 0, {"a", "b", ""}},
      {"abcdefgh\r\n", 3, {"abc", "def", "gh"}},
      {"ital ic", 5, {"ital ", "ic"}},
      {"abcdefgh", 0, {"abcdefgh"}},
      {std::string(10000, 'z'), 0, {std::string(10000, 'z')}},  // whole, however long
  };
  for (const Case& c : cases) {
    TextRows rows;
    rows.SetText(c.text);
    rows.SetColumns(c.columns);
    // At most one row is dropped: "a\r\nb\r\n\r\n" has the rows "a", "b", "" and "", and the first
    // empty one stays.
    Lines got = PaneLines(rows);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace velliper
