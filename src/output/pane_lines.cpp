#include "output/pane_lines.h"

namespace velliper {

std::vector<std::string_view> PaneLines(const TextRows& rows) {
  std::vector<std::string_view> lines;
  lines.reserve(rows.RowCount());
  rows.ForEachRow([&](TextRows::Row row) { lines.push_back(rows.RowText(row)); });
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace velliper
