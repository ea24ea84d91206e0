#include "core/text_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace velliper {
namespace {

std::vector<std::string> RowsOf(const std::string& text, std::size_t columns) {
  TextRows rows;
  rows.SetText(text);
  rows.SetColumns(columns);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < rows.RowCount(); ++i) {
    out.emplace_back(rows.RowText(rows.RowAt(i)));
  }
  // The walk over all rows gives the same rows as fetching them one by one.
  std::vector<std::string> walked;
  rows.ForEachRow([&](TextRows::Row row) { walked.emplace_back(rows.RowText(row)); });
  EXPECT_EQ(walked, out) << text;
  return out;
}

using Rows = std::vector<std::string>;

TEST(TextRows, SplitsLinesAtEveryKindOfBreak) {
  struct Case {
    std::string text;
    Rows rows;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a", ""}},
      {"a\r\n\r\n", {"a", "", ""}},
      {"\n\r", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(c.text, 0), c.rows) << c.text;
}

TEST(TextRows, WrapsAtACharacterWithinTheColumns) {
  struct Case {
    std::string text;
    std::size_t columns;
    Rows rows;
  } cases[] = {
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"abcdef", 3, {"abc", "def"}},
      {"ab\r\ncdefg", 4, {"ab", "cdef", "g"}},
      {"", 3, {""}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC", 2, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xE2\x82\xAC"}},
      // A tab runs to the next multiple of eight cells of its row.
      {"a\tb", 10, {"a\tb"}},
      {"a\tbc", 9, {"a\tb", "c"}},
      {"abcdefgh\tx", 8, {"abcdefgh", "\t", "x"}},  // a tab fills a row of eight
      {"\t\t", 8, {"\t", "\t"}},
      {"word wrap", 5, {"word ", "wrap"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(c.text, c.columns), c.rows) << c.text;
}

TEST(TextRows, FindsTheRowOfAnOffset) {
  TextRows rows;
  rows.SetText("abcdef\r\n\xC3\xA9\xC3\xA9\xC3\xA9\r\nx");
  rows.SetColumns(2);
  struct Case {
    std::size_t offset;
    std::size_t row;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {6, 2}, {8, 3}, {12, 4}, {14, 4}, {16, 5}, {17, 5}};
  for (const Case& c : cases) EXPECT_EQ(rows.RowOf(c.offset), c.row) << c.offset;
  EXPECT_EQ(rows.RowCount(), 6u);
  EXPECT_EQ(rows.WidestLineCells(), 6u);
}

TEST(TextRows, SetColumnsRelaysTheSameText) {
  TextRows rows;
  rows.SetText(std::string(10000, 'x') + "\n" + std::string(5, 'y'));
  rows.SetColumns(100);
  EXPECT_EQ(rows.RowCount(), 101u);
  rows.SetColumns(0);
  EXPECT_EQ(rows.RowCount(), 2u);
  EXPECT_EQ(rows.RowText(rows.RowAt(1)), "yyyyy");
}

}  // namespace
}  // namespace velliper
