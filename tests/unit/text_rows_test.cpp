/*
 * Checks how a text is cut into rows, at line breaks and at a column limit, and how byte offsets,
 * cells and rows map to one another. A text goes in through SetText and a width through
 * SetColumns, where 0 columns means no wrapping. The stepwise path asks Relayout for a Builder,
 * calls Advance until it returns true, takes the layout, and hands it to Adopt on an object that
 * holds the same text. Expected values come from tables, from the helpers in test::, or from a
 * second layout made in one step. The random generators have constant seeds, so a failing run
 * repeats.
 */
#include "text/text_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/row_rules.h"
#include "text/cell_width.h"
#include "text/utf8.h"

namespace velliper {
namespace {

using Rows = std::vector<std::string>;

// Rows come out without their line break but with the blanks that close a wrapped row. Joined
// together, the strings give back the text only where it has no breaks.
Rows RowsOf(const std::string& text, std::size_t columns) {
  TextRows rows;
  rows.SetText(text);
  rows.SetColumns(columns);
  Rows out;
  rows.ForEachRow([&](TextRows::Row row) { out.emplace_back(rows.RowText(row)); });
  return out;
}

// CR LF is one break, while LF CR is two, so "\n\r" gives three empty rows. A break at the end of
// the text opens one more row, which is empty.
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

// Blanks that run past the edge stay on their row, and the next row starts at a word. In "ab  cd
// ef" at 5 columns, "ab  " takes 4 cells and "cd" would need 6, so the row ends after the blanks;
// "cd ef" then fills 5 exactly. Where not even one character fits, as a tab in 4 columns or a wide
// character in 1, the row takes it anyway, or the layout could not move on.
TEST(TextRows, WrapsAfterTheLastBlanksThatFit) {
  // Bytes and cells differ here: e_acute is two bytes in one cell, han three bytes in two cells,
  // and mark two bytes in no cell of its own. So "abcd" with the mark still fits 4 columns.
  const std::string e_acute = "\xC3\xA9", han = "\xE4\xB8\xAD", mark = "\xCC\x81";
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
    Rows rows;
  } cases[] = {
      {"words that fit", "ab cd", 5, {"ab cd"}},
      {"a word that does not fit", "ab cde", 5, {"ab ", "cde"}},
      {"the blanks close the row", "ab  cd ef", 5, {"ab  ", "cd ef"}},
      {"a word longer than a row", "abcdefgh", 3, {"abc", "def", "gh"}},
      {"a long word after a short one", "a bcdefgh", 4, {"a ", "bcde", "fgh"}},
      {"blanks across the edge", "ab    cd", 4, {"ab    ", "cd"}},
      {"blanks at a line's end", "ab    ", 4, {"ab    "}},
      {"leading blanks", "   abcdef", 4, {"   ", "abcd", "ef"}},
      {"a tab at the edge", "abcdefgh\tx", 8, {"abcdefgh\t", "x"}},
      {"a tab that crosses the edge", "abc\tdefgh", 10, {"abc\t", "defgh"}},
      {"tabs run to stops from the row's start", "a\tb", 10, {"a\tb"}},
      {"a tab alone wider than the row", "\tab", 4, {"\t", "ab"}},
      {"tabs of eight cells fit", "\t\tx", 17, {"\t\tx"}},
      {"tabs of eight cells fill the row", "\t\tx", 16, {"\t\t", "x"}},
      {"a wide character at the edge", "abc" + han + han, 4, {"abc", han + han}},
      {"wide characters fill the row", han + han + han, 4, {han + han, han}},
      {"a wide character in one column", han + han, 1, {han, han}},
      {"a combining mark at the edge", "abcd" + mark + "e", 4, {"abcd" + mark, "e"}},
      {"a mark after blanks holds to its word", "ab " + mark + "cd", 4, {"ab " + mark, "cd"}},
      {"characters beyond ASCII",
       e_acute + e_acute + e_acute + "x",
       2,
       {e_acute + e_acute, e_acute + "x"}},
      {"an empty line", "ab\r\n\r\ncd", 4, {"ab", "", "cd"}},
      {"CR LF is never split", "abcd\r\nef", 4, {"abcd", "ef"}},
      {"CR LF after blanks past the edge", "abcd  \r\nef", 4, {"abcd  ", "ef"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(c.text, c.columns), c.rows) << c.what;
}

// No SetText comes first: a new object already has its one row. An offset past the end of the text
// belongs to the last row.
TEST(TextRows, AnEmptyTextHasOneEmptyRow) {
  TextRows rows;
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.RowAt(0).end, 0u);
  EXPECT_EQ(rows.RowOf(5), 0u);
}

TEST(TextRows, MakesTheTextUtf8) {
  TextRows rows;
  // The explicit length keeps the NUL from ending the string. The NUL and the stray byte each
  // become U+FFFD, three bytes long, so four bytes grow to eight and offsets into the input no
  // longer fit the stored text.
  rows.SetText(std::string("a\0b\xFF", 4));
  EXPECT_EQ(rows.text(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(TextRows, FindsTheRowOfAnOffset) {
  TextRows rows;
  rows.SetText("abcdef\r\n\xC3\xA9\xC3\xA9\xC3\xA9\r\nx");
  rows.SetColumns(2);
  // With 2 columns the rows begin at 0, 2, 4, 8, 12 and 16. Offset 2 belongs to the row it begins,
  // not the one that ends there. The CR at 6 and the CR at 14 belong to the rows before them, and
  // 17, the end of the text, to the last row.
  struct Case {
    std::size_t offset;
    std::size_t row;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {6, 2}, {8, 3}, {12, 4}, {14, 4}, {16, 5}, {17, 5}};
  for (const Case& c : cases) EXPECT_EQ(rows.RowOf(c.offset), c.row) << c.offset;
  EXPECT_EQ(rows.RowCount(), 6u);
  // Unwrapped, "abcdef" is 6 cells wide, while the second line takes six bytes but 3 cells.
  rows.SetColumns(0);
  EXPECT_EQ(rows.WidestRowCells(), 6u);
}

TEST(TextRows, CountsTheCellsOfTheWidestRowUnwrapped) {
  const std::string han = "\xE4\xB8\xAD";
  // A line's bytes do not tell its width. In "ab\tc" the tab runs from cell 2 to 8 and the c makes
  // it 9; two tabs are 16 cells and beat fifteen letters; three wide characters are nine bytes but
  // 6 cells.
  struct Case {
    std::string text;
    std::size_t widest;
  } cases[] = {
      {"abc\r\nab\tc", 9},
      {"abcdefghijklmno\n\t\t", 16},  // two tabs in two bytes, after a wider row of bytes
      {"abcde\n" + han + han + han, 6},
      {"abcdefghi\n" + han + han + han, 9},
  };
  for (const Case& c : cases) {
    TextRows rows;
    rows.SetText(c.text);
    EXPECT_EQ(rows.WidestRowCells(), c.widest) << c.text;
  }
}

TEST(TextRows, AnEmptyTextLetsTheTextBeforeGo) {
  TextRows rows;
  rows.SetText(std::string(1 << 20, 'x'));
  rows.SetText("");
  // Clearing a std::string usually keeps its buffer, so the capacity shows whether the megabyte
  // was released. The limit leaves room for the small buffer inside the string object.
  EXPECT_LT(rows.text().capacity(), 64u);
}

// A new text is checked a piece at a time: a character or a fault at a
// piece's end, and a line across it, come out as the text checked whole.
TEST(TextRows, ChecksAndLaysOutANewTextAcrossItsPieces) {
  const std::size_t edge = TextRows::kCheckPieceBytes;
  const std::string filler_words = "ab \xE4\xB8\xAD\xC3\xA9 cd\t";
  struct Insert {
    const char* what;
    std::string bytes;
  } inserts[] = {
      {"a character of four bytes", "\xF0\x9F\x98\x80"},
      {"a byte of no character", "\xFF"},
      {"a character cut short", "\xE4\xB8"},
      {"a NUL", std::string(1, '\0')},
  };
  for (bool lines : {true, false}) {
    // Going back 4 to 0 bytes makes the four-byte character end at the edge, lie across it, or
    // begin at it. The insertion may also cut a character of the filler in two, which adds faults
    // of its own.
    for (std::size_t back : {4, 3, 2, 1, 0}) {
      for (const Insert& insert : inserts) {
        std::string text;
        while (text.size() < 2 * edge + 100) {
          text += filler_words;
          // The filler is 12 bytes, so the first break comes after seven of them, at byte 84. With
          // its two bytes the size is 86, and from there the next filler brings it to a multiple
          // of 7 again, so the later lines hold one filler each.
          if (lines && text.size() % 7 == 0) text += "\r\n";
        }
        text.insert(edge - back, insert.bytes);
        // The second text stops right after the inserted bytes, so that a character cut short is
        // also met at the very end.
        for (const std::string& t : {text, text.substr(0, edge - back + insert.bytes.size())}) {
          for (std::size_t columns : {0, 80}) {
            TextRows rows;
            // The width is set before the text, so that SetText itself lays out at that width. In
            // the other order SetColumns would lay out a text already checked.
            rows.SetColumns(columns);
            rows.SetText(t);
            SCOPED_TRACE(::testing::Message()
                         << insert.what << ", " << back << " bytes before the edge, " << columns
                         << " columns, text of " << t.size() << (lines ? "" : ", one line"));
            ASSERT_EQ(rows.text(), MakeValidUtf8(t));
            ASSERT_EQ(test::RowRuleBroken(rows), "");
            // The same text laid out at once.
            TextRows::Builder whole = rows.Relayout(columns);
            // A number of bytes larger than the text lets a single call reach the end.
            whole.Advance(rows.text().size() + 1);
            TextRows::Layout layout = whole.Take();
            ASSERT_EQ(layout.starts.size(), rows.RowCount());
            for (std::size_t i = 0; i < rows.RowCount(); ++i) {
              ASSERT_EQ(layout.starts[i], rows.RowAt(i).begin) << "row " << i;
            }
            if (columns == 0) {
              ASSERT_EQ(layout.widest, rows.WidestRowCells());
            }
          }
        }
      }
    }
  }
}

TEST(TextRows, SetColumnsRelaysTheSameText) {
  TextRows rows;
  rows.SetText(std::string(10000, 'x') + "\n" + std::string(5, 'y'));
  rows.SetColumns(100);
  // The 10000 letters make 100 rows of 100, and the second line adds one.
  EXPECT_EQ(rows.RowCount(), 101u);
  rows.SetColumns(0);
  EXPECT_EQ(rows.RowCount(), 2u);
  EXPECT_EQ(rows.RowText(rows.RowAt(1)), "yyyyy");
  // A new text keeps the width last set.
  rows.SetText("a b");
  EXPECT_EQ(rows.columns(), 0u);
}

// The pane relays a long text a piece at a time: a step of a builder lays
// out the rows that begin in its bytes, not the rest of a long line.
TEST(TextRows, AStepOfABuilderStopsAtItsBytes) {
  std::string words;
  while (words.size() < 10000) words += "word ";
  for (const std::string& line : {std::string(10000, 'x'), words}) {
    TextRows rows;
    rows.SetText(line);
    TextRows::Builder builder = rows.Relayout(10);
    // False means that rows are still to be laid out. Take then gives the rows so far.
    ASSERT_FALSE(builder.Advance(100));
    const std::size_t laid_out = builder.Take().starts.size();
    // Both lines fill rows of 10 bytes, "word word " being exactly 10 cells, so ten rows begin in
    // the first 100 bytes. The upper limit leaves a little room for a row at the stop, but fails
    // if the rest of the line was laid out.
    EXPECT_GE(laid_out, 10u);
    EXPECT_LE(laid_out, 12u);
  }
}

TEST(TextRows, CellsAndCaretPlacesOfARow) {
  // CellOf gives the cells before a byte offset. In "ab\tx" the tab starts at cell 2 and runs to
  // the stop at 8, so the x at byte 3 is at cell 8.
  struct Case {
    std::string row;
    std::size_t bytes;
    std::size_t cells;
  } cases[] = {
      {"abc", 2, 2},
      {"\tx", 1, 8},
      {"ab\tx", 3, 8},
      {"\xC3\xA9"
       "b",
       2, 1},
      {"\xE4\xB8\xAD"
       "b",
       3, 2},
      {"e\xCC\x81"
       "b",
       3, 1},
  };
  for (const Case& c : cases) {
    TextRows rows;
    rows.SetText(c.row);
    EXPECT_EQ(rows.CellOf(c.bytes), c.cells) << c.row;
  }

  // A caret goes to the nearer side of the character under the cell. A tab covers cells 0 to 8, so
  // cell 3 gives its start and cell 5 its end. The middle of a wide character, cell 1 of 2, goes
  // to its end.
  struct Caret {
    std::string row;
    std::size_t cell;
    std::size_t offset;
  } carets[] = {
      {"abc", 1, 1},
      {"abc", 7, 3},  // past the end: the end
      {"\tx", 3, 0},  // nearer the tab's start
      {"\tx", 5, 1},  // nearer its end
      {"\tx", 8, 1},
      {"\xC3\xA9"
       "b",
       1, 2},
      {"\xE4\xB8\xAD"
       "b",
       1, 3},  // the right half of a wide character
      {"e\xCC\x81"
       "b",
       1, 3},  // never between a letter and its mark
  };
  for (const Caret& c : carets) {
    TextRows rows;
    rows.SetText(c.row);
    EXPECT_EQ(rows.CaretAtCell(0, c.cell), c.offset) << c.row << " @" << c.cell;
  }
}

// A line of many kilobytes is found from its checkpoints; the answers are
// the ones a walk from its start gives.
// Short runs of characters of one cell, and long ones across the places
// a long row keeps its cells at.
TEST(TextRows, FindsPlacesFarIntoALongRow) {
  std::string short_runs, long_runs;
  for (int i = 0; i < 3000; ++i) short_runs += "ab\t\xE4\xB8\xAD\xC3\xA9 ";
  // The runs grow by one letter each, so that the tabs after them begin at different distances
  // from their stops.
  for (int i = 0; i < 12; ++i) long_runs += std::string(2500 + i, 'w') + "\t\xE4\xB8\xAD";
  for (const std::string& line : {short_runs, long_runs}) {
    TextRows rows;
    // The second line keeps the long row's end apart from the end of the text, which the last
    // check below depends on.
    rows.SetText(line + "\nend");
    for (std::size_t offset = 0; offset < line.size(); offset += 997) {
      while (IsContinuationByte(line[offset])) ++offset;
      const std::size_t cells = test::CountCells(line, offset);
      ASSERT_EQ(rows.CellOf(offset), cells) << offset;
      // The way back from cell to offset is exact because the offset begins a character and no
      // character in these lines has zero width. With a combining mark, two characters would share
      // a cell.
      TextRows::Place place = rows.CharacterAtCell(0, cells);
      EXPECT_EQ(place.offset, offset);
      EXPECT_EQ(place.cell, cells);
    }
    EXPECT_EQ(rows.WidestRowCells(), test::CountCells(line, line.size()));
    // A cell far past the row gives the row's end, with no overflow from the largest value.
    EXPECT_EQ(rows.CharacterAtCell(0, static_cast<std::size_t>(-1)).offset, line.size());
  }
}

TEST(TextRows, OffsetListCrossesBlocks) {
  BasicOffsetList<3> list;  // blocks of eight bytes
  // The offsets rise, and some blocks stay empty: none lies in 16 to 23 or in 32 to 63. Looking up
  // 16 must therefore step back to the 9 at index 4, and 29 does too, although its own block holds
  // 30 and 31.
  const std::size_t offsets[] = {0, 2, 7, 8, 9, 30, 31, 70};
  for (std::size_t offset : offsets) list.PushBack(offset);
  for (std::size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(list[i], offsets[i]);
  struct Case {
    std::size_t value;
    std::size_t index;
  } cases[] = {{0, 0},  {1, 0},  {7, 2},  {8, 3},  {15, 4}, {16, 4},
               {29, 4}, {30, 5}, {40, 6}, {69, 6}, {70, 7}, {1000, 7}};
  for (const Case& c : cases) EXPECT_EQ(list.LastAtOrBefore(c.value), c.index) << c.value;
  // Joined from two lists at every place, it is the same list.
  for (std::size_t split = 0; split <= std::size(offsets); ++split) {
    // The second list holds offsets from the start of the text, not from the split. A split at 1
    // puts 0 in one list and 2 and 7 in the other, so Append has to join lists that share a block.
    // The first and last splits leave one list empty.
    BasicOffsetList<3> first, second;
    for (std::size_t i = 0; i < std::size(offsets); ++i)
      (i < split ? first : second).PushBack(offsets[i]);
    first.Append(second);
    ASSERT_EQ(first.size(), std::size(offsets));
    for (std::size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(first[i], offsets[i]) << split;
    for (const Case& c : cases) EXPECT_EQ(first.LastAtOrBefore(c.value), c.index) << split;
  }
}

// Pieces are added whole, so the text is valid UTF-8 and may run up to 11 bytes over the length
// asked for. A lone CR followed by a lone LF becomes one break.
std::string RandomText(std::mt19937& random, std::size_t length) {
  static const char* const kPieces[] = {"a",
                                        "word",
                                        " ",
                                        "  ",
                                        "\t",
                                        "\r\n",
                                        "\n",
                                        "\r",
                                        "\xC3\xA9",
                                        "\xE4\xB8\xAD",
                                        "\xCC\x81",
                                        "\xF0\x9F\x98\x80",
                                        "\xE2\x80\x8B",
                                        "xyzxyzxyzxyz"};
  std::string text;
  while (text.size() < length) text += kPieces[random() % std::size(kPieces)];
  return text;
}

// The rules of every layout hold on random texts, and the rows laid out in
// pieces are the rows laid out at once.
TEST(TextRows, RowsJoinBackIntoTheText) {
  std::mt19937 random(12);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(random, random() % 400);
    // Each fifth round is unwrapped; the others have 1 to 20 columns.
    const std::size_t columns = round % 5 == 0 ? 0 : 1 + random() % 20;
    TextRows rows;
    rows.SetText(text);
    rows.SetColumns(columns);
    ASSERT_EQ(test::RowRuleBroken(rows), "") << columns << " columns: " << text;

    TextRows::Builder builder = rows.Relayout(columns);
    // Steps are 1 to 50 bytes, not zero, so that each call has something to do.
    while (!builder.Advance(1 + random() % 50)) {
    }
    TextRows pieces;
    // The rows of a layout are offsets, so the text has to be in place before the layout is
    // adopted.
    pieces.SetText(text);
    pieces.Adopt(builder.Take());
    ASSERT_EQ(pieces.RowCount(), rows.RowCount());
    for (std::size_t i = 0; i < rows.RowCount(); ++i) {
      ASSERT_EQ(pieces.RowAt(i).begin, rows.RowAt(i).begin);
    }
  }
}

// A long text is laid out in parts, each from a line break on: the rows are
// those of one layout from the start, also where a long line, lines broken
// by CR alone, or a byte of no character lie where the parts would meet.
TEST(TextRows, ALongTextLaidOutInPartsIsLaidOutAsAtOnce) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: laid out in one part";
  std::mt19937 random(3);
  // A first part's length of random text is followed by a line of over a megabyte, then 200000
  // bytes of lines ended by CR alone, then more than another part.
  std::string text = RandomText(random, TextRows::kPartBytes);
  std::string long_line;
  while (long_line.size() < (std::size_t{1} << 20)) long_line += "word \xE4\xB8\xAD\t";
  text += long_line + "\n";
  for (int i = 0; i < 20000; ++i) text += "only a CR\r";
  text += RandomText(random, TextRows::kPartBytes + (std::size_t{1} << 20));
  for (const bool fault : {false, true}) {
    std::string t = text;
    // The fault is late in the text, where finding it must not disturb the rows of the parts
    // before it.
    if (fault) t.insert(t.size() - 1000, "\xFF");
    for (std::size_t columns : {0, 7, 80}) {
      SCOPED_TRACE(::testing::Message() << columns << " columns" << (fault ? ", a fault" : ""));
      TextRows rows;
      rows.SetColumns(columns);
      rows.SetText(t);
      ASSERT_EQ(rows.text(), MakeValidUtf8(t));
      TextRows::Builder whole = rows.Relayout(columns);
      whole.Advance(rows.text().size() + 1);
      TextRows at_once;
      // This takes the text already made valid, since the layout's offsets count its bytes and not
      // those of t.
      at_once.SetText(rows.text());
      at_once.Adopt(whole.Take());
      ASSERT_EQ(rows.RowCount(), at_once.RowCount());
      for (std::size_t i = 0; i < rows.RowCount(); ++i) {
        ASSERT_EQ(rows.RowAt(i).begin, at_once.RowAt(i).begin) << "row " << i;
      }
      EXPECT_EQ(rows.WidestRowCells(), at_once.WidestRowCells());
      // Around the long line, whose checkpoints give these.
      for (std::size_t offset = TextRows::kPartBytes - 1000;
           offset < TextRows::kPartBytes + (3 << 20); offset += 4099) {
        while (IsContinuationByte(rows.text()[offset])) ++offset;
        ASSERT_EQ(rows.CellOf(offset), at_once.CellOf(offset)) << offset;
      }
    }
  }
}

}  // namespace
}  // namespace velliper
