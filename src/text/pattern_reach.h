#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// What the syntax of a regular expression tells of how far one attempt to
// match it can read: the characters its items take where they repeat a
// bounded number of times, summed over every branch, and the items of one
// character that repeat without bound. A match that must go through more
// characters than `bounded` that none of `runs` takes cannot be found.
struct PatternReach {
  bool known = false;  // false: the reader does not follow the pattern
  std::size_t bounded = 0;
  std::vector<std::string> runs;  // each a one-character item as written
};

// For a pattern that compiled with UTF, UCP and multiline matching, where
// a dot stops at CR and LF, and without inline options.
PatternReach ReachOf(std::string_view expression);

// A pattern that, anchored, takes `count` characters that none of the runs
// takes, with any characters of the runs between them. Empty for an
// unknown reach or one without runs.
std::string BlockersPattern(const PatternReach& reach, std::size_t count);

}  // namespace velliper
