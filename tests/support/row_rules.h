#pragma once

// The rules every layout of rows keeps, checked on any text: for the unit
// tests and the fuzzer alike.
#include <algorithm>
#include <string>
#include <string_view>

#include "text/cell_width.h"
#include "text/text_rows.h"
#include "text/utf8.h"

namespace test {

// Cells of the first `bytes` bytes of a row, counted one character after another.
inline std::size_t CountCells(std::string_view row, std::size_t bytes) {
  std::size_t cell = 0;
  for (std::size_t i = 0; i < bytes; i += velliper::Utf8Length(row[i])) {
    cell +=
        row[i] == '\t'
            ? velliper::TextRows::kTabCells - cell % velliper::TextRows::kTabCells
            : static_cast<std::size_t>(velliper::CellWidth(velliper::DecodeUtf8At(row.data() + i)));
  }
  return cell;
}

// Between rows lies nothing or one line break, so that joined back they give
// the text. A row takes no more cells than the columns, but for the blanks
// (and their marks) that close it, or a lone character; a wrapped row starts
// with a character of cells that is no blank, and the row before it could
// not have taken that word too. Unwrapped, the widest row is
// the one counted widest. Empty when they all hold.
inline std::string RowRuleBroken(const velliper::TextRows& rows) {
  const std::string& text = rows.text();
  const std::size_t columns = rows.columns();
  std::string joined;
  std::size_t at = 0, widest = 0;
  for (std::size_t i = 0; i < rows.RowCount(); ++i) {
    velliper::TextRows::Row row = rows.RowAt(i);
    if (row.begin < at || row.end < row.begin) return "rows out of order at " + std::to_string(i);
    std::string_view between(text.data() + at, row.begin - at);
    if (!(between.empty() || between == "\r\n" || between == "\r" || between == "\n")) {
      return "bytes lost before row " + std::to_string(i);
    }
    std::string_view shown = rows.RowText(row);
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (between.empty() && i > 0 &&
        (shown.empty() || blank(shown[0]) ||
         velliper::CellWidth(velliper::DecodeUtf8At(shown.data())) == 0)) {
      return "row " + std::to_string(i) + " starts with a blank or a mark";
    }
    if (columns == 0) widest = std::max(widest, CountCells(shown, shown.size()));
    if (columns > 0) {
      std::size_t content = 0;  // up to its last character of cells that is no blank
      for (std::size_t k = 0; k < shown.size(); k += velliper::Utf8Length(shown[k])) {
        if (!blank(shown[k]) && velliper::CellWidth(velliper::DecodeUtf8At(shown.data() + k)) > 0)
          content = k + velliper::Utf8Length(shown[k]);
      }
      const std::size_t cells = CountCells(shown, content);
      const bool one_character =
          content > 0 && CountCells(shown, velliper::Utf8Length(shown[0])) == cells;
      if (cells > columns && !one_character) {
        return "row " + std::to_string(i) + " takes " + std::to_string(cells) + " cells";
      }
    }
    // A wrapped row is as full as it may be: the word after it, up to the
    // next blank or line break, would not have fitted on it. A word cut over
    // rows is taken up to the character after the next row.
    if (columns > 0 && i + 1 < rows.RowCount() && rows.RowAt(i + 1).begin == row.end) {
      const std::size_t next_end = rows.RowAt(i + 1).end;
      const std::size_t cut =
          next_end < text.size()
              ? std::min(text.size(), next_end + velliper::Utf8Length(text[next_end]))
              : text.size();
      const std::string_view after = std::string_view(text).substr(row.end, cut - row.end);
      const std::string longer =
          std::string(shown) + std::string(after.substr(0, after.find_first_of(" \t\r\n")));
      if (CountCells(longer, longer.size()) <= columns) {
        return "row " + std::to_string(i) + " could have taken the next word";
      }
    }
    joined += between;
    joined += shown;
    at = row.end;
  }
  if (joined != text) return "the rows do not join back into the text";
  if (columns == 0 && rows.WidestRowCells() != widest) {
    return "the widest row takes " + std::to_string(widest) + " cells, not " +
           std::to_string(rows.WidestRowCells());
  }
  return "";
}

}  // namespace test
