#pragma once

#include <vector>

namespace velliper {

// A character's simple case fold (Unicode's common and simple folds), where
// the fold is as long in UTF-8 as the character; the character itself
// otherwise.
char32_t FoldCase(char32_t c);

// Every character whose fold is `folded`, `folded` among them.
std::vector<char32_t> CaseVariants(char32_t folded);

}  // namespace velliper
