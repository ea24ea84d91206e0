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
