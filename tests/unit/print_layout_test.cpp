#include "output/print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace velliper {
namespace {

// Every character 10 units wide; text 10 high, characters 12.
PrintMetrics FixedMetrics() {
  PrintMetrics metrics;
  metrics.text_width = [](std::string_view text) {
    int characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes of é
    // measure 10, not 20.
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters * 10;
  };
  metrics.text_height = 10;
  metrics.char_height = 12;
  // Tabs are measured with this: one tab leads to 80, eight average characters, and two lead to
  // 160.
  metrics.average_char_width = 10;
  return metrics;
}

using Pages = std::vector<PrintPage>;

TEST(LayOutPages, PlacesPiecesByTheRulesOfPlainTextOutput) {
  // The row at index 3 is patched by that index after the table, so a new row belongs behind it.
  // An empty pane still gives one page, with no pieces.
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
  // ASSERT here and below, since the first two pages are indexed afterwards.
  ASSERT_GE(pages.size(), 2u);
  // Lines 12 high on a page 100 high: a new page once the next line would
  // start below 100 - 24.
  ASSERT_EQ(pages[0].size(), 7u);
  // The seventh row starts at 72 and ends at 84, which leaves 16 free. An eighth would start at
  // 84, below the limit of 76.
  int free_band = 100 - (pages[0].back().y + 12);
  EXPECT_GE(free_band, 12);
  EXPECT_LT(free_band, 24);
  EXPECT_EQ(pages[1].front().y, 0);
}

TEST(LayOutPages, BlankLinesNearTheBottomNeverPushTextBelowThePage) {
  // Blank lines take height but give no piece. With three of them "last" is the ninth row and
  // would start at 96 and end at 108, so it has to move to a new page.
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

// A line far wider than the paper reaches it whole, a paper's line at a
// time, measured a line's worth at a time; given in pieces, it is laid out
// the same.
TEST(LayOutPages, AVeryLongLineIsWrappedAtThePapersEdgeWhole) {
  std::string line;
  for (int i = 0; i < 40000; ++i) line += i % 7 == 0 ? "\xC3\xA9" : "abcdefghi";
  std::size_t longest = 0;
  PrintMetrics metrics = FixedMetrics();
  // A copy, taken before text_width is replaced; the replacement calls it and would otherwise call
  // itself without end.
  auto width = metrics.text_width;
  metrics.text_width = [&](std::string_view text) {
    longest = std::max(longest, text.size());
    return width(text);
  };
  PageLayout whole(1000, 1200, metrics);  // 100 characters a line, 100 lines a page
  whole.PutLine(line);
  const Pages pages = whole.TakePages();
  std::string printed;
  std::size_t rows = 0;
  for (const PrintPage& page : pages) {
    for (const PrintPiece& piece : page) {
      EXPECT_LE(piece.x + width(piece.text), 1000);
      printed += piece.text;
      ++rows;
    }
  }
  EXPECT_EQ(printed, line);
  // Every seventh step, from step 0 on, adds one é and the others nine letters: 5715 + 34285 * 9 =
  // 314280 characters, which fill 3143 rows of 100.
  const std::size_t characters = 40000 / 7 * 1 + 1 + (40000 - 40000 / 7 - 1) * 9;
  EXPECT_EQ(rows, (characters + 99) / 100);
  EXPECT_LE(longest, 1000u);  // never the whole line

  PageLayout pieces(1000, 1200, FixedMetrics());
  for (std::size_t at = 0; at < line.size();) {
    // The cut moves forward past continuation bytes, so that no piece ends inside an é.
    std::size_t end = std::min(line.size(), at + 4093);
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
    pieces.PutText(std::string_view(line).substr(at, end - at));
    at = end;
  }
  // The pieces hold no break, so the line's end is given separately, as the last piece.
  pieces.PutText("\r\n");
  std::string again;
  for (const PrintPage& page : pieces.TakePages()) {
    for (const PrintPiece& piece : page) again += piece.text;
  }
  EXPECT_EQ(again, line);
}

// With characters of many widths, every row of a long line is the longest
// run of whole characters that fits, also where rows before it cut elsewhere.
TEST(LayOutPages, EachRowOfALongLineHoldsAllThatFits) {
  PrintMetrics metrics = FixedMetrics();
  metrics.text_width = [](std::string_view text) {
    int width = 0;
    for (char c : text) width += c == 'i' ? 3 : c == 'm' ? 17 : c == ' ' ? 6 : 10;
    return width;
  };
  std::mt19937 random(9);
  for (int round = 0; round < 20; ++round) {
    std::string line;
    const char kinds[] = "iiiiimmx ";
    // Runs of one kind, so that rows alike follow each other and then change.
    while (line.size() < 5000) line += std::string(1 + random() % 400, kinds[random() % 9]);
    PageLayout layout(1000, 1000000, metrics);
    layout.PutLine(line);
    std::size_t at = 0;
    for (const PrintPage& page : layout.TakePages()) {
      for (const PrintPiece& piece : page) {
        ASSERT_EQ(line.compare(at, piece.text.size(), piece.text), 0);
        at += piece.text.size();
        EXPECT_LE(metrics.text_width(piece.text), 1000);
        if (at < line.size()) {
          EXPECT_GT(metrics.text_width(piece.text + line[at]), 1000) << round << " at " << at;
        }
      }
    }
    EXPECT_EQ(at, line.size());
  }
}

}  // namespace
}  // namespace velliper
