#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// A literal the find bar looks for. Where case is ignored, the text's
// characters are compared by their simple case folds (see FoldCase).
struct SearchQuery {
  std::string needle;  // folded when case is ignored
  bool ignore_case = true;
  bool ascii = true;  // whether the needle is ASCII only
};

SearchQuery MakeQuery(std::string_view typed, bool match_case);

// Appends to `out` the offsets of the matches that start in [from, to), each
// after the end of the one before, up to `limit` of them; returns how many it
// found. A large text is searched in pieces: the next piece starts at this
// one's `to`, or after the end of its last match where that reaches further.
std::size_t FindMatches(std::string_view text, const SearchQuery& query, std::size_t from,
                        std::size_t to, std::vector<std::size_t>& out,
                        std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace velliper
