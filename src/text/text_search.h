#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// Matches in order, none overlapping. Where all matches have one length,
// only their starts are kept.
struct MatchList {
  std::size_t length = 0;  // of every match; 0: each one's end is in `ends`
  std::vector<std::size_t> starts;
  std::vector<std::size_t> ends;

  std::size_t size() const { return starts.size(); }
  bool empty() const { return starts.empty(); }
  std::size_t End(std::size_t index) const { return length ? starts[index] + length : ends[index]; }
  void Add(std::size_t begin, std::size_t end) {
    starts.push_back(begin);
    if (!length) ends.push_back(end);
  }
  // The first match that ends after `offset`.
  std::size_t FirstEndingAfter(std::size_t offset) const;
};

// A literal the find bar looks for. Where case is ignored, both it and the
// text are compared by their full case folds: "straße" matches "STRASSE".
struct SearchQuery {
  std::string needle;  // folded when case is ignored
  bool ignore_case = true;
  bool ascii = true;        // whether the needle is ASCII only
  bool whole_word = false;  // a match is no part of a longer word
  // The characters of the text whose fold is longer, shorter or more than
  // one character and lies within the needle, each in UTF-8: a match that
  // holds one of them is not as long as the needle.
  std::vector<std::string> irregular;

  // A list for this query's matches.
  MatchList NewList() const;
};

// A word is made of letters, numbers and underscores, as in Unicode's
// general categories L and N.
SearchQuery MakeQuery(std::string_view typed, bool match_case, bool whole_word = false);

// Appends to `out` (a list the query made) the matches that start in
// [from, to), each after the end of the one before, up to `limit` of them;
// returns how many it found. A large text is searched in pieces: the next
// piece starts at this one's `to`, or after the end of its last match where
// that reaches further.
std::size_t FindMatches(std::string_view text, const SearchQuery& query, std::size_t from,
                        std::size_t to, MatchList& out,
                        std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace velliper
