#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velliper {

// A place in a text by its line and the character in that line, both from 1.
struct LinePosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// "LINE" or "LINE:COLUMN", blanks around either allowed; nothing else.
std::optional<LinePosition> ParseLinePosition(std::string_view typed);

// The byte of `text` at `position`, its lines broken at CR LF, CR or LF: a
// line past the last is the last, a column past its line's end is the end.
std::size_t OffsetOfPosition(std::string_view text, LinePosition position);

}  // namespace velliper
