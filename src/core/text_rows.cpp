/*
 * Indexes a UTF-8 text by line and answers which bytes a row covers and which row a byte is in.
 * SetText scans the text once and ends in SetColumns, which adds up the rows of the lines in
 * rows_before_; RowAt and RowOf find their line by binary search in these two indexes. Row starts
 * within a line are not stored: they come from a division where each character is one byte without
 * tabs, and from a walk by RowStarts otherwise.
 */
#include "core/text_rows.h"

#include <algorithm>

#include "core/utf8.h"

namespace velliper {
namespace {}  // namespace

void TextRows::SetText(std::string text) {
  text_ = std::move(text);
  // The most lines the text can have: the index never grows on the way, and
  // room that is never filled costs no memory. Nothing of an earlier, longer
  // text's index is kept.
  std::vector<LineInfo>().swap(lines_);
  std::vector<std::size_t>().swap(rows_before_);
  lines_.reserve(1 + static_cast<std::size_t>(std::count_if(text_.begin(), text_.end(), [](char c) {
                   return c == '\r' || c == '\n';
                 })));
  widest_ = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(text_.data());
  const std::size_t size = text_.size();
  LineInfo line{0, 0, 0, true, false};
  std::size_t cells = 0;
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char b = data[i];
    if (b == '\r' || b == '\n') {
      line.end = i;
      lines_.push_back(line);
      widest_ = std::max(widest_, cells);
      // Takes CR LF as one break; without this the LF would add an empty line.
      if (b == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      line = {i + 1, 0, 0, true, false};
      cells = 0;
      continue;
    }
    if (IsContinuationByte(static_cast<char>(b))) continue;
    ++line.characters;
    if (b >= 0x80) line.ascii = false;
    if (b == '\t') line.tabs = true;
    cells += CellsOf(static_cast<char>(b), cells);
  }
  // The last line is added even when empty, so lines_ has an entry for an empty text and for one
  // that ends in a break.
  line.end = size;
  lines_.push_back(line);
  widest_ = std::max(widest_, cells);
  SetColumns(columns_);
}

void TextRows::SetColumns(std::size_t columns) {
  columns_ = columns;
  std::vector<std::size_t>().swap(rows_before_);
  rows_before_.assign(lines_.size() + 1, 0);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    rows_before_[i + 1] = rows_before_[i] + RowsOf(lines_[i]);
  }
}

std::size_t TextRows::RowsOf(const LineInfo& line) const {
  if (columns_ == 0 || line.characters == 0) return 1;
  // Rounds up: 81 characters in 80 columns take (81 + 79) / 80 = 2 rows.
  if (!line.tabs) return (line.characters + columns_ - 1) / columns_;
  return RowStarts(line, static_cast<std::size_t>(-1)).size();
}

std::vector<std::size_t> TextRows::RowStarts(const LineInfo& line, std::size_t limit) const {
  std::vector<std::size_t> starts{line.begin};
  std::size_t cell = 0;
  for (std::size_t i = line.begin; i < line.end && starts.size() <= limit; ++i) {
    auto b = static_cast<unsigned char>(text_[i]);
    if (IsContinuationByte(static_cast<char>(b))) continue;
    std::size_t width = CellsOf(static_cast<char>(b), cell);
    // The test for cell > 0 keeps a tab wider than the row from leaving an empty row before it.
    // With 4 columns, "ab", a tab and "c" give three rows, the tab alone in the second.
    if (cell > 0 && cell + width > columns_) {
      starts.push_back(i);
      cell = 0;
      width = CellsOf(static_cast<char>(b), 0);
    }
    cell += width;
  }
  if (starts.size() > limit) starts.resize(limit);
  return starts;
}

TextRows::Row TextRows::RowAt(std::size_t index) const {
  // `index` must be below RowCount(). With rows_before_ {0, 2, 3}, index 2 finds the 3, so the
  // line is 1 and k is 0.
  auto it = std::upper_bound(rows_before_.begin(), rows_before_.end(), index);
  std::size_t line_index = static_cast<std::size_t>(it - rows_before_.begin()) - 1;
  const LineInfo& line = lines_[line_index];
  std::size_t k = index - rows_before_[line_index];
  if (columns_ == 0 || line.characters == 0) return {line.begin, line.end};
  if (line.ascii && !line.tabs) {
    std::size_t begin = line.begin + k * columns_;
    return {begin, std::min(begin + columns_, line.end)};
  }
  // The start of row k and of the one after it are enough, so the walk stops there.
  std::vector<std::size_t> starts = RowStarts(line, k + 2);
  std::size_t begin = starts[std::min(k, starts.size() - 1)];
  std::size_t end = k + 1 < starts.size() ? starts[k + 1] : line.end;
  return {begin, end};
}

std::size_t TextRows::RowOf(std::size_t offset) const {
  auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                             [](std::size_t value, const LineInfo& l) { return value < l.begin; });
  std::size_t line_index = static_cast<std::size_t>(it - lines_.begin()) - 1;
  const LineInfo& line = lines_[line_index];
  std::size_t first = rows_before_[line_index];
  std::size_t rows = rows_before_[line_index + 1] - first;
  if (rows == 1) return first;
  // The end of a full line would count one row too many: offset 160 in 80 columns gives 2, where
  // the last row is 1.
  if (line.ascii && !line.tabs) return first + std::min((offset - line.begin) / columns_, rows - 1);
  std::vector<std::size_t> starts = RowStarts(line, rows);
  auto row = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
  return first + static_cast<std::size_t>(row);
}

}  // namespace velliper
