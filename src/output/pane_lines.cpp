#include "output/pane_lines.h"

#include "core/utf8.h"

namespace velliper {

std::string_view CutLine(std::string_view line, std::size_t limit) {
  // Only a line of more bytes than the limit can hold more characters.
  if (line.size() <= limit) return line;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (IsContinuationByte(line[i])) continue;
    if (characters++ == limit) return line.substr(0, i);
  }
  return line;
}

std::vector<std::string_view> PaneLines(const TextRows& rows) {
  std::vector<std::string_view> lines;
  lines.reserve(rows.RowCount());
  rows.ForEachRow([&](TextRows::Row row) { lines.push_back(CutLine(rows.RowText(row))); });
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace velliper
