#include "output/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "extract/line_breaks.h"
#include "extract/text_decoding.h"
#include "output/pane_lines.h"
#include "output/text_file_writer.h"
#include "support/temp_folder.h"
#include "text/text_rows.h"

namespace velliper {
namespace {

using test::ReadAll;

// A page's source as the source view shows it, saved again in its own set:
// the page's bytes come back, with CR LF line ends, a line end at the end,
// and any byte that was not valid in the set as it was.
TEST(LineEncoder, GivesAPageItsOwnBytesBack) {
  using namespace std::string_literals;
  struct Case {
    const char* set;
    std::string page;
    std::size_t columns;
    std::string saved;
  } cases[] = {
      {"windows-1250",
       "<meta charset=windows-1250>\nP\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD\rk\xF9\xF2", 0,
       "<meta charset=windows-1250>\r\nP\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD\r\nk\xF9\xF2\r\n"},
      {"windows-1250", "undefined \x81 and NUL \0 bytes\r\n"s, 0,
       "undefined \x81 and NUL \0 bytes\r\n"s},
      {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA C:\\dir ~\n", 0,
       "\x93\xFA\x96\x7B\x8C\xEA C:\\dir ~\r\n"},
      {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC\n", 0, "\xC6\xFC\xCB\xDC\xB8\xEC\r\n"},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4\n", 0, "\xF0\xD2\xC9\xD7\xC5\xD4\r\n"},
      {"UTF-16LE", "\xFF\xFEh\0i\0\n\0!\0"s, 0, "\xFF\xFEh\0i\0\r\0\n\0!\0\r\0\n\0"s},
      {"UTF-8", "gr\xC3\xBC\xC3\x9F\n", 0, "gr\xC3\xBC\xC3\x9F\r\n"},
      {"UTF-8", "\xEF\xBB\xBFmarked\n", 0, "\xEF\xBB\xBFmarked\r\n"},
      {"x-user-defined", "a\x80\xFF\n", 0, "a\x80\xFF\r\n"},
      // Each row of a wrapped state-dependent set ends in its initial state.
      {"ISO-2022-JP", "\x1B$B$3$s$K$A\x1B(B\n", 4, "\x1B$B$3$s\x1B(B\r\n\x1B$B$K$A\x1B(B\r\n"},
  };
  test::TempFolder folder;
  for (const Case& c : cases) {
    TextRows rows;
    rows.SetColumns(c.columns);
    rows.SetText(UniformLineBreaks(DecodeText(c.page, c.set)));
    const std::string path = folder.path() + "/page";
    const LineEncoder encoder(c.set, StartsWithByteOrderMark(c.page, c.set));
    ASSERT_EQ(WriteTextFile(path, PaneLines(rows), encoder).stage, WriteResult::Stage::kWritten);
    EXPECT_EQ(ReadAll(path), c.saved) << c.set << ": " << c.page;
  }
}

}  // namespace
}  // namespace velliper
