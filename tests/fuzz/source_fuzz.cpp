// A page's source shown and saved again, in any set and at any width: never a
// crash, and unwrapped it gives the page's bytes back, CR LF line ends aside.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "extract/view_text.h"
#include "output/pane_lines.h"
#include "output/text_encoding.h"
#include "support/line_ends.h"
#include "text/text_rows.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Sets whose line ends are the bytes CR and LF.
  static const char* const kSets[] = {"UTF-8",       "windows-1250",  "Shift_JIS", "EUC-JP",
                                      "ISO-2022-JP", "EUC-KR",        "Big5",      "gb18030",
                                      "macintosh",   "x-user-defined"};
  if (size < 2) return 0;
  const char* set = kSets[data[0] % std::size(kSets)];
  const std::size_t columns = data[1] % 4 == 0 ? 0 : data[1] % 40 + 1;
  const std::string page(reinterpret_cast<const char*>(data + 2), size - 2);

  velliper::SourceView view = velliper::SourceViewText(page, set);
  velliper::TextRows rows;
  rows.SetColumns(columns);
  rows.SetText(std::move(view.text));
  velliper::LineEncoder encoder = view.bytes.empty()
                                      ? velliper::LineEncoder(view.byte_order_mark)
                                      : velliper::LineEncoder(view.bytes, set, rows.text());
  std::string saved = encoder.Preamble();
  for (std::string_view line : velliper::PaneLines(rows)) encoder.AppendLine(line, saved);
  // A UTF-8 byte-order mark is no part of the first line.
  const std::size_t mark =
      std::string_view(set) == "UTF-8" && page.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (columns == 0)
    Check(saved ==
          page.substr(0, mark) + velliper::test::WithCrLf(std::string_view(page).substr(mark)));
  return 0;
}
