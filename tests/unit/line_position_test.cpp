/*
 * Tests how a typed place is found in a text: ParseLinePosition turns a string into a line and a
 * column, and OffsetOfPosition turns such a pair into a byte offset. Both numbers count from 1,
 * and a missing column means 1. The parser answers bad input with nullopt, while the offset
 * function pulls a place outside the text back to the nearest line or line end.
 */
#include "text/line_position.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

TEST(LinePosition, ReadsALineAndAColumn) {
  struct Case {
    const char* typed;
    std::optional<LinePosition> position;
  } cases[] = {
      {"12", LinePosition{12, 1}},
      {" 7 ", LinePosition{7, 1}},
      {"3:9", LinePosition{3, 9}},
      {"3 : 9", LinePosition{3, 9}},
      {"4512", LinePosition{4512, 1}},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"+3", std::nullopt},
      {"3:", std::nullopt},
      {":4", std::nullopt},
      {"3:0", std::nullopt},
      {"3:4:5", std::nullopt},
      {"1e3", std::nullopt},
      {"line 3", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<LinePosition> got = ParseLinePosition(c.typed);
    // An ASSERT, so that a mismatch ends the test before c.position is read while empty.
    ASSERT_EQ(got.has_value(), c.position.has_value()) << c.typed;
    if (got) {
      EXPECT_EQ(got->line, c.position->line) << c.typed;
      EXPECT_EQ(got->column, c.position->column) << c.typed;
    }
  }
}

TEST(LinePosition, FindsItsByteInTheText) {
  //                       0    5  8   12   17
  const std::string text = "one\r\ntwo\nthr\ree\r\n\xC3\xA9t\xC3\xA9";
  struct Case {
    LinePosition position;
    std::size_t offset;
  } cases[] = {
      {{1, 1}, 0},  {{1, 3}, 2},  {{1, 9}, 3},  // past the line's end: its end
      {{2, 1}, 5},  {{3, 1}, 9},  {{4, 2}, 14},
      {{5, 1}, 17}, {{5, 2}, 19},                 // after a character of two bytes
      {{5, 4}, 22}, {{6, 1}, 17}, {{99, 2}, 19},  // past the last line: the last
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetOfPosition(text, c.position), c.offset)
        << c.position.line << ":" << c.position.column;
  }
  EXPECT_EQ(OffsetOfPosition("", {3, 3}), 0u);
  EXPECT_EQ(OffsetOfPosition("a\r\n", {2, 1}), 3u);  // the empty line after the last break
}

}  // namespace
}  // namespace velliper
