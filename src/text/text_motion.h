#pragma once

#include <cstddef>
#include <string_view>

namespace velliper {

// Caret steps through a UTF-8 text whose lines break at CR LF, CR or LF.
// Offsets are in bytes and always at the start of a character; a CR LF pair
// is one step. A word is a run of letters, digits and underscores, where any
// character beyond ASCII counts as a letter.

struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::size_t NextCharacter(std::string_view text, std::size_t offset);
std::size_t PreviousCharacter(std::string_view text, std::size_t offset);

// Ctrl+Right: the end of the word at or after `offset`.
std::size_t NextWordEnd(std::string_view text, std::size_t offset);
// Ctrl+Left: the start of the word before `offset`.
std::size_t PreviousWordStart(std::string_view text, std::size_t offset);

// What a double click selects: the word at `offset`, or else the run of
// blanks there, or else the one character there. Line breaks are never part.
TextRange WordAt(std::string_view text, std::size_t offset);
// What a triple click selects: the text line at `offset`, without its break.
TextRange LineAt(std::string_view text, std::size_t offset);

}  // namespace velliper
