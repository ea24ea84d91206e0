#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/offset_list.h"

namespace velliper {

// The text of a pane split into rows: its own lines (broken at CR LF, CR or
// LF), or with wrapping those lines cut into rows of at most `columns` cells.
//
// A row ends after the last run of blanks (spaces, tabs) that fits; blanks
// past the edge stay at the end of the row they close, so the next row starts
// with a word. A word longer than a row is cut at a character. A character
// takes the cells of CellWidth; a tab runs to the next multiple of eight cells
// from the start of its row. A character of no cells never starts a row, and
// a row always takes at least one character.
//
// Rows are kept as their starts, four bytes each, laid out once per text and
// width; a long row also keeps the cell at every few kilobytes, so that any
// place in it is found without walking it from the start.
class TextRows {
 public:
  // Bytes of text() from begin to end, without the line break.
  struct Row {
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  static constexpr std::size_t kTabCells = 8;
  // A new text is checked as UTF-8 in pieces of this size, the rows of each
  // laid out after it, while its bytes are in a core's cache.
  static constexpr std::size_t kCheckPieceBytes = std::size_t{128} << 10;
  // A text of at least two parts of this size is checked and laid out on
  // as many threads as there are cores, up to kMostParts, split after line
  // feeds: a row never reads past its line.
  static constexpr std::size_t kPartBytes = std::size_t{8} << 20;
  static constexpr std::size_t kMostParts = 8;

  // An empty text, of one empty row.
  TextRows() { SetColumns(0); }

  // Takes the text; a NUL or a byte that is no part of well-formed UTF-8
  // becomes U+FFFD. The rows are laid out for the current columns.
  void SetText(std::string text);
  const std::string& text() const { return text_; }
  std::string_view RowText(Row row) const {
    return {text_.data() + row.begin, row.end - row.begin};
  }

  // 0 turns wrapping off. Lays the rows out at once.
  void SetColumns(std::size_t columns);
  std::size_t columns() const { return layout_.columns; }

  std::size_t RowCount() const { return layout_.starts.size(); }
  Row RowAt(std::size_t index) const;
  // The row that holds byte `offset`; the last row for the end of the text.
  std::size_t RowOf(std::size_t offset) const;

  template <typename Visit>
  void ForEachRow(Visit visit) const {
    for (std::size_t i = 0; i < RowCount(); ++i) visit(RowAt(i));
  }

  // Cells of the character at byte `offset` when it begins at `cell` of its row.
  std::size_t CellsAt(std::size_t offset, std::size_t cell) const;
  // Cells of its row before byte `offset`.
  std::size_t CellOf(std::size_t offset) const;
  // The character of row `row` that covers cell `cell`: its byte and the cell
  // it begins at; the row's end and its cells when the row is shorter.
  struct Place {
    std::size_t offset;
    std::size_t cell;
  };
  Place CharacterAtCell(std::size_t row, std::size_t cell) const;
  // Where a caret aimed at cell `cell` of row `row` goes: the nearer side of
  // the character there.
  std::size_t CaretAtCell(std::size_t row, std::size_t cell) const;

  // Cells of the widest row when not wrapping; the columns when wrapping.
  std::size_t WidestRowCells() const { return layout_.columns ? layout_.columns : layout_.widest; }

  // Bytes the rows take, for the benchmarks.
  std::size_t IndexBytes() const;

  // The rows at another width, laid out a piece at a time while the rows
  // before stay in use. The text must not change while a builder lives.
  struct Checkpoint {
    std::size_t offset;
    std::size_t cell;  // of its row
  };
  struct Layout {
    std::size_t columns = 0;
    OffsetList starts;
    std::vector<Checkpoint> checkpoints;
    std::size_t widest = 0;
  };
  class Builder {
   public:
    // Lays out the rows from `from`, a row's start.
    Builder(const std::string& text, std::size_t columns, std::size_t from = 0);
    // Lays out rows over about `bytes` more bytes of text; true once done.
    bool Advance(std::size_t bytes);
    // Lays out the rows that begin before byte `until`.
    bool AdvanceTo(std::size_t until);
    Layout Take() { return std::move(layout_); }

   private:
    // Lays out the row at next_, and the plain rows after it before `until`.
    void LayOutRow(std::size_t until);
    // Lays out the rows before `until` of one-cell characters without tabs
    // that end at no blank, as most rows of a long line do; for columns of
    // no more than a checkpoint's bytes.
    void LayOutPlainRows(std::size_t until);
    // Counts the cells of the row from `start` to `end` (or to its line's
    // end, with kNone), keeping checkpoints in a long row and the widest row
    // unwrapped; gives where it ended.
    std::size_t WalkRow(std::size_t start, std::size_t end);

    const std::string& text_;
    Layout layout_;
    std::size_t next_ = 0;         // start of the next row; past the end when done
    std::size_t plain_until_ = 0;  // the first byte of more than one cell, from a row start
  };
  Builder Relayout(std::size_t columns) const { return Builder(text_, columns); }
  // Takes rows a builder made of this text.
  void Adopt(Layout layout) { layout_ = std::move(layout); }

 private:
  Place Walk(std::size_t row, std::size_t until_offset, std::size_t until_cell) const;
  // Checks the text from `from` to `to` (a line's start, or the end) and
  // lays out its rows; false where it is no UTF-8.
  bool CheckAndLayOut(std::size_t from, std::size_t to, Layout& out) const;

  std::string text_;
  Layout layout_;
};

}  // namespace velliper
