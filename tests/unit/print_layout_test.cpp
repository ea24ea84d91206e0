#include "output/print_layout.h"

#include <gtest/gtest.h>

namespace velliper {
namespace {

// Every character 10 units wide; text 10 high, characters 12.
PrintMetrics FixedMetrics() {
  PrintMetrics metrics;
  metrics.text_width = [](std::string_view text) {
    int characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters * 10;
  };
  metrics.text_height = 10;
  metrics.char_height = 12;
  metrics.average_char_width = 10;
  return metrics;
}

using Pages = std::vector<PrintPage>;

TEST(LayOutPages, PlacesPiecesByTheRulesOfPlainTextOutput) {
  struct Case {
    const char* name;
    std::vector<std::string_view> lines;
    int width;
    Pages pages;
  } cases[] = {
      {"empty pane", {}, 100, {{}}},
      {"one line", {"abc"}, 100, {{{0, 0, "abc"}}}},
      {"cut mid-word and continued at the left edge",
       {"abcdefghijklmno"},
       100,
       {{{0, 0, "abcdefghij"}, {0, 12, "klmno"}}}},
      {"cut at a character, never inside one",
       {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
       100,
       {{{0, 0, std::string(20, ' ')}, {0, 12, "\xC3\xA9"}}}},
      {"one tab", {"\tx"}, 1000, {{{80, 0, "x"}}}},
      {"two tabs", {"\t\tx"}, 1000, {{{160, 0, "x"}}}},
      {"a tab past the edge ends the line",
       {"abcdefghi\tx"},
       100,
       {{{0, 0, "abcdefghi"}, {0, 12, "x"}}}},
      {"a blank line counts with the character height",
       {"a", "", "b"},
       100,
       {{{0, 0, "a"}, {0, 24, "b"}}}},
      {"carriage return draws nothing", {"a\rb"}, 100, {{{0, 0, "a"}, {10, 0, "b"}}}},
      {"form feed", {"a\fb"}, 100, {{{0, 0, "a"}}, {{0, 0, "b"}}}},
      {"a page narrower than a character still takes one a line",
       {"ab"},
       5,
       {{{0, 0, "a"}, {0, 12, "b"}}}},
  };
  // The row of é characters is cut after ten of them, twenty bytes.
  cases[3].pages[0][0].text = std::string(cases[3].lines[0].substr(0, 20));
  for (const Case& c : cases) {
    EXPECT_EQ(LayOutPages(c.lines, c.width, 100, FixedMetrics()), c.pages) << c.name;
  }
}

TEST(LayOutPages, EndsThePageInTheBandOfOneToTwoLineHeights) {
  std::vector<std::string_view> lines(20, "x");
  Pages pages = LayOutPages(lines, 100, 100, FixedMetrics());
  ASSERT_GE(pages.size(), 2u);
  // Lines 12 high on a page 100 high: a new page once the next line would
  // start below 100 - 24.
  ASSERT_EQ(pages[0].size(), 7u);
  int free_band = 100 - (pages[0].back().y + 12);
  EXPECT_GE(free_band, 12);
  EXPECT_LT(free_band, 24);
  EXPECT_EQ(pages[1].front().y, 0);
}

TEST(LayOutPages, BlankLinesNearTheBottomNeverPushTextBelowThePage) {
  for (int blanks = 0; blanks < 12; ++blanks) {
    std::vector<std::string_view> lines(5, "x");
    for (int i = 0; i < blanks; ++i) lines.push_back("");
    lines.push_back("last");
    for (const PrintPage& page : LayOutPages(lines, 100, 100, FixedMetrics())) {
      for (const PrintPiece& piece : page) {
        EXPECT_LE(piece.y + 12, 100) << blanks << " blank lines";
      }
    }
  }
}

}  // namespace
}  // namespace velliper
