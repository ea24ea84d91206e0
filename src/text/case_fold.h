#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace velliper {

// A character whose full case fold is not one character as long in UTF-8
// as itself: "ß" folds to "ss", "ﬁ" to "fi", the Kelvin sign to "k".
struct IrregularFold {
  char32_t from;
  const char* to;  // UTF-8
};

// A character's case fold where it is one character as long in UTF-8; the
// character itself otherwise (an irregular one among them).
char32_t FoldCase(char32_t c);

// The fold of an irregular character in UTF-8; empty for any other.
std::string_view IrregularFoldOf(char32_t c);

std::span<const IrregularFold> IrregularFolds();

// Every character whose FoldCase is `folded`, `folded` among them.
std::vector<char32_t> CaseVariants(char32_t folded);

}  // namespace velliper
