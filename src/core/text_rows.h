#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// The text of a pane split into rows: its own lines (broken at CR LF, CR or
// LF), or with wrapping those lines cut into rows of at most `columns` cells,
// at a character. A character takes one cell; a tab runs to the next multiple
// of eight cells from the start of its row. Built once per text in one pass,
// so that a view of a text of many megabytes lays out only the rows it shows.
class TextRows {
 public:
  // Bytes of text() from begin to end, without the line break.
  struct Row {
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  static constexpr std::size_t kTabCells = 8;

  // Cells a character starting with `byte` takes when it begins at `cell`.
  static constexpr std::size_t CellsOf(char byte, std::size_t cell) {
    return byte == '\t' ? kTabCells - cell % kTabCells : 1;
  }

  // `text` must be UTF-8.
  void SetText(std::string text);
  const std::string& text() const { return text_; }
  std::string_view RowText(Row row) const {
    return {text_.data() + row.begin, row.end - row.begin};
  }

  // 0 turns wrapping off.
  void SetColumns(std::size_t columns);
  std::size_t columns() const { return columns_; }

  std::size_t RowCount() const { return rows_before_.back(); }
  Row RowAt(std::size_t index) const;
  // The row that holds byte `offset`; the last row for the end of the text.
  std::size_t RowOf(std::size_t offset) const;

  // Calls `visit(row)` for every row in order, in one pass over the lines.
  template <typename Visit>
  void ForEachRow(Visit visit) const {
    for (const LineInfo& line : lines_) {
      if (columns_ == 0 || (!line.tabs && line.characters <= columns_)) {
        visit(Row{line.begin, line.end});
      } else if (line.ascii && !line.tabs) {
        for (std::size_t begin = line.begin; begin < line.end; begin += columns_) {
          visit(Row{begin, std::min(begin + columns_, line.end)});
        }
      } else {
        std::vector<std::size_t> starts = RowStarts(line, static_cast<std::size_t>(-1));
        for (std::size_t k = 0; k < starts.size(); ++k) {
          visit(Row{starts[k], k + 1 < starts.size() ? starts[k + 1] : line.end});
        }
      }
    }
  }

  // Cells of the widest line, tabs expanded.
  std::size_t WidestLineCells() const { return widest_; }

 private:
  struct LineInfo {
    std::size_t begin;
    std::size_t end;
    std::size_t characters;
    bool ascii;  // one byte per character
    bool tabs;
  };

  std::size_t RowsOf(const LineInfo& line) const;
  // Byte where each row of `line` begins, up to `limit` rows.
  std::vector<std::size_t> RowStarts(const LineInfo& line, std::size_t limit) const;

  std::string text_;
  std::vector<LineInfo> lines_{LineInfo{0, 0, 0, true, false}};
  std::vector<std::size_t> rows_before_{0, 1};  // rows before line i; size lines + 1
  std::size_t columns_ = 0;
  std::size_t widest_ = 0;
};

}  // namespace velliper
