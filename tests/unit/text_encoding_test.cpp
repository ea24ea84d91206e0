#include "output/text_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "extract/view_text.h"
#include "output/pane_lines.h"
#include "output/text_file_writer.h"
#include "support/line_ends.h"
#include "support/temp_folder.h"
#include "text/text_rows.h"

namespace velliper {
namespace {

using namespace std::string_literals;
using test::ReadAll;
using test::WithCrLf;

// A page's source as the source view shows it, saved with the pane's rows
// at `columns` (0: not wrapped), as Save does it.
std::string Saved(const std::string& page, const char* set, std::size_t columns = 0) {
  SourceView view = SourceViewText(page, set);
  TextRows rows;
  rows.SetColumns(columns);
  rows.SetText(std::move(view.text));
  LineEncoder encoder = view.bytes.empty() ? LineEncoder(view.byte_order_mark)
                                           : LineEncoder(view.bytes, set, rows.text());
  test::TempFolder folder;
  const std::string path = folder.path() + "/page";
  EXPECT_EQ(WriteTextFile(path, PaneLines(rows), std::move(encoder)).stage,
            WriteResult::Stage::kWritten);
  return ReadAll(path);
}

// The source view saved again gives the page's bytes back, CR LF line ends
// aside: also the bytes that are no characters of the set, which the view
// shows as Latin-1 and a set's own table would turn into other bytes.
TEST(LineEncoder, GivesAPageItsOwnBytesBack) {
  struct Case {
    const char* set;
    std::string page;
    std::string saved;  // empty: WithCrLf(page)
  } cases[] = {
      {"windows-1250",
       "<meta charset=windows-1250>\nP\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD\rk\xF9\xF2", ""},
      {"windows-1250", "undefined \x81 and NUL \0 bytes\r\n"s, ""},
      {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA C:\\dir ~\n", ""},
      {"Shift_JIS", "lead alone \x81 \x81\n and cut \x93", ""},
      {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC \x8F\xA2\xB7 \x8E\xB1\n", ""},
      // Bytes shown as Latin-1 that are characters of the set's table too.
      {"EUC-KR", "\xB0\xA1 \xA1 \xB0\n\xC9\xA1\xFF", ""},
      {"Big5", "\x88\x62\x88\xA5 \xA4\x40 \x80 \xFF\n", ""},
      {"gb18030", "\x80 \x81\x30\x81\x30 \x82\x35\x90\x37 \x81\x30\x81 \xFE\x51\n", ""},
      {"ISO-2022-JP", "\x1B$B$3$s\x1B(B \x1B$B\x2D\x21\x7F\x21\x1B(B \x1B(I\x31\x1B(B \x1B$Z\n",
       ""},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4\n", ""},
      {"UTF-8", "gr\xC3\xBC\xC3\x9F\n", ""},
      {"UTF-8", "\xEF\xBB\xBFmarked\n", ""},
      {"UTF-8", "odd \xE9 and \xC3 and NUL \0 bytes\n"s, ""},
      {"x-user-defined", "a\x80\xFF\n", ""},
      {"UTF-16LE", "\xFF\xFEh\0i\0\n\0!\0"s, "\xFF\xFEh\0i\0\r\0\n\0!\0\r\0\n\0"s},
      // A lone surrogate and an odd last byte keep their bytes too.
      {"UTF-16BE", "\0a\xD8\x00\0b\0\r\0\n\0c\xDC"s, "\0a\xD8\x00\0b\0\r\0\n\0c\xDC\0\r\0\n"s},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const std::string want = c.saved.empty() ? WithCrLf(c.page) : c.saved;
    EXPECT_EQ(Saved(c.page, c.set), want) << c.set << ": " << c.page;
  }
}

// Wrapped rows each end a line; a row of a state-dependent set begins in its
// mode and ends back in the initial one, so that every row reads alone.
TEST(LineEncoder, WrappedRowsAreEachTheirOwnBytes) {
  struct Case {
    const char* set;
    std::string page;
    std::size_t columns;
    std::string saved;
  } cases[] = {
      {"ISO-2022-JP", "\x1B$B$3$s$K$A\x1B(B\n", 4, "\x1B$B$3$s\x1B(B\r\n\x1B$B$K$A\x1B(B\r\n"},
      {"windows-1252", "abc def ghi\n", 4, "abc \r\ndef \r\nghi\r\n"},
      {"EUC-KR", "\xB0\xA1\xB0\xA1\xB0\xA1", 4, "\xB0\xA1\xB0\xA1\r\n\xB0\xA1\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Saved(c.page, c.set, c.columns), c.saved) << c.set;
}

// Random pages of the bytes that matter to each set.
TEST(LineEncoder, AnyPageComesBackInEverySet) {
  const char* const sets[] = {"UTF-8",  "windows-1252", "Shift_JIS", "EUC-JP",    "ISO-2022-JP",
                              "EUC-KR", "Big5",         "gb18030",   "macintosh", "x-user-defined"};
  const std::string bytes =
      "\r\n\x1B$B(IJ!~\x30\x35\x40\x7F\x80\x81\x8E\x8F\xA1\xA4\xB0\xE0\xFE\xFF"s
      "\0a"s;
  std::mt19937 random(11);
  for (const char* set : sets) {
    for (int round = 0; round < 300; ++round) {
      std::string page(random() % 40, ' ');
      for (char& b : page) b = bytes[random() % bytes.size()];
      ASSERT_EQ(Saved(page, set), WithCrLf(page)) << set << ": " << page;
    }
  }
}

}  // namespace
}  // namespace velliper
