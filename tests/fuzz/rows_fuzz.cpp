// Rows of any bytes at any width: never a crash, and the rules of every
// layout hold, in one go and a piece at a time. The UTF-8 check of many bytes
// at a time finds every fault where the one of a character at a time does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/row_rules.h"
#include "text/text_rows.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; from <= size;) {
    const std::size_t fault = velliper::NextUtf8FaultByCharacter(bytes, from);
    if (velliper::NextUtf8Fault(bytes, from) != fault) std::abort();
    from = fault + 1;
  }

  const std::size_t columns = data[0] % 24;  // 0: no wrapping
  velliper::TextRows rows;
  rows.SetText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  rows.SetColumns(columns);
  if (!test::RowRuleBroken(rows).empty()) std::abort();

  velliper::TextRows::Builder builder = rows.Relayout(columns);
  while (!builder.Advance(7)) {
  }
  velliper::TextRows pieces;
  pieces.SetText(rows.text());
  pieces.Adopt(builder.Take());
  if (pieces.RowCount() != rows.RowCount()) std::abort();
  for (std::size_t i = 0; i < rows.RowCount(); ++i) {
    if (pieces.RowAt(i).begin != rows.RowAt(i).begin) std::abort();
  }
  return 0;
}
