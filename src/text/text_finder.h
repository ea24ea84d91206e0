#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_search.h"

namespace velliper {

// How the find bar's text is taken.
struct FindOptions {
  bool match_case = false;
  bool whole_word = false;  // not part of a longer word
  bool pattern = false;     // a regular expression
};

// Matches in order, none overlapping. Matches of a literal all have its
// length, so only their starts are kept.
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

// A find query made ready to run: a literal, or for a whole word or a
// pattern an expression compiled by PCRE2 (linear in practice: its JIT, a
// match limit, and no empty matches).
class TextFinder {
 public:
  using Clock = std::chrono::steady_clock;

  TextFinder();  // finds nothing
  TextFinder(std::string_view typed, FindOptions options);
  ~TextFinder();
  TextFinder(TextFinder&&) noexcept;
  TextFinder& operator=(TextFinder&&) noexcept;

  bool Empty() const { return empty_; }
  // A literal is searched at the speed of memory: a whole text at once.
  bool Literal() const { return !pattern_; }
  // Why the query finds nothing: its pattern does not compile, or matching
  // it went past the limits. Empty while it works.
  const std::string& Error() const { return error_; }
  // A new list for this query's matches.
  MatchList NewList() const;

  // Appends the matches that start in [from, to), each after the end of the
  // one before, up to `limit` of them, until `deadline`. Returns where the
  // next search starts: `to` or past the last match's end, or, when it
  // stopped early (the limit, the deadline, an error), where it stopped.
  std::size_t Find(std::string_view text, std::size_t from, std::size_t to, MatchList& out,
                   std::size_t limit = static_cast<std::size_t>(-1),
                   Clock::time_point deadline = Clock::time_point::max());

 private:
  struct Pattern;
  bool empty_ = true;
  SearchQuery literal_;
  std::unique_ptr<Pattern> pattern_;
  std::string error_;
};

}  // namespace velliper
