#include "text/pattern_reach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velliper {
namespace {

TEST(PatternReach, ReadsWhatEachItemTakes) {
  struct Case {
    const char* expression;
    std::size_t bounded;
    std::vector<std::string> runs;
  } cases[] = {
      {"ordinary w.rds", 14, {}},
      {"<div[^>]*>", 5, {"[^>]"}},
      {"a*a*b", 1, {"a"}},
      {"\\d{2,5}-\\w+?", 6, {"\\w"}},
      {"x{3}(?:ab|cde){2}", 3 + 2 * 5, {}},  // every branch counts
      {"(?<!\\w)(?:cat)(?!\\w)", 5, {}},     // lookaround looks at characters too
      {"(?=[^z]*+z)q", 2, {"[^z]"}},
      {"[]a]+[^]b]{4}", 4, {"[]a]"}},  // a bracket first is itself
      {"[[:alpha:]\\d]+\\.", 1, {"[[:alpha:]\\d]"}},
      {"\\x{e9}+|\\xe9{2}|\\p{Lu}*", 2, {"\\x{e9}", "\\p{Lu}"}},
      {"\xC3\xA9+\\b^$\\A\\z\\K", 0, {"\xC3\xA9"}},  // a run of a character of two bytes
      {"(?<word>\\w)(?'n'x)(?P<m>y)", 3, {}},
  };
  for (const Case& c : cases) {
    const PatternReach reach = ReachOf(c.expression);
    EXPECT_TRUE(reach.known) << c.expression;
    EXPECT_EQ(reach.bounded, c.bounded) << c.expression;
    EXPECT_EQ(reach.runs, c.runs) << c.expression;
  }
}

TEST(PatternReach, WhatItDoesNotFollowIsUnknown) {
  for (const char* expression : {
           "(a|b)+",     // a group repeated without bound
           "(a)\\1",     // a back reference
           "(?i)a+",     // options change what a run takes
           "a(?R)?",     // recursion
           "(?(1)a|b)",  // a condition
           "(*UTF)a",    // a verb
           "\\Qa+\\E",   // quoted text
           "x{,3}",      // a literal brace for this PCRE2
           "\\R+",       // a line end may be two characters
           "\\Z",        // looks at more than the character after it
           "\\X",        // a cluster of any length
           "[a[b]",      // a bracket inside a class
           "[\\Qa\\E]",  //
           "a(?C1)",     // a callout
       }) {
    EXPECT_FALSE(ReachOf(expression).known) << expression;
  }
}

TEST(PatternReach, BlockersTakeWhatNoRunTakes) {
  struct Case {
    const char* expression;
    std::size_t count;
    const char* blockers;
  } cases[] = {
      {"<div[^>]*>", 6, "(?:[^>]*+[>]){6}"}, {"[]a]+x", 2, "(?:[]a]*+[^]a]){2}"},
      {"a.*b", 3, "(?:.*+[\\r\\n]){3}"},     {"\\w+ x*", 3, "(?:(?:\\w|x)*+[^\\w](?<!x)){3}"},
      {"-+", 1, "(?:-*+[^\\-]){1}"},         {"abc", 4, ""},  // no runs
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlockersPattern(ReachOf(c.expression), c.count), c.blockers);
}

}  // namespace
}  // namespace velliper
