/*
 * Takes the pane's rows as views without copying their text, then joins them with a given line end
 * or passes them in order through an encoder.
 */
#include "output/pane_lines.h"

#include "output/text_encoding.h"

namespace velliper {

std::vector<std::string_view> PaneLines(const TextRows& rows) {
  std::vector<std::string_view> lines;
  lines.reserve(rows.RowCount());
  rows.ForEachRow([&](TextRows::Row row) { lines.push_back(rows.RowText(row)); });
  // Only one empty row goes: rows "a", "", "" give the lines "a" and "".
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string JoinLines(const std::vector<std::string_view>& lines, std::string_view line_end) {
  std::size_t size = 0;
  for (std::string_view line : lines) size += line.size() + line_end.size();
  std::string out;
  out.reserve(size);
  for (std::string_view line : lines) {
    out += line;
    out += line_end;
  }
  return out;
}

// The encoder is taken by value, as AppendLine moves it forward through its source.
std::string EncodeLines(const std::vector<std::string_view>& lines, LineEncoder encoder) {
  std::string out = encoder.Preamble();
  for (std::string_view line : lines) encoder.AppendLine(line, out);
  return out;
}

}  // namespace velliper
