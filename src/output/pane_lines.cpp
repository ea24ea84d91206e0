#include "output/pane_lines.h"

namespace velliper {

std::string_view CutLine(std::string_view line, std::size_t limit) {
  // Only a line of more bytes than the limit can hold more characters.
  if (line.size() <= limit) return line;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (characters++ == limit) return line.substr(0, i);
  }
  return line;
}

std::vector<std::string_view> PaneLines(const TextRows& rows) {
  std::size_t count = rows.RowCount();
  if (count > 0 && rows.RowAt(count - 1).begin == rows.RowAt(count - 1).end) --count;
  std::vector<std::string_view> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(CutLine(rows.RowText(rows.RowAt(i))));
  return lines;
}

}  // namespace velliper
