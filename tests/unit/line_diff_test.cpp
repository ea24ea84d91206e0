#include "text/line_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velliper {
namespace {

TEST(UnifiedDiff, ShowsTheChangedLinesAsDiffDoes) {
  struct Case {
    const char* what;
    std::string before, after;
    std::string diff;
  } cases[] = {
      {"the same lines", "a\nb\n", "a\nb\n", ""},
      {"one line changed, in context", "1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nfive\n6\n7\n8\n",
       "--- a\n+++ b\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"added at the start", "x\n", "new\nx\n", "--- a\n+++ b\n@@ -1 +1,2 @@\n+new\n x\n"},
      {"removed at the end", "x\ny\n", "x\n", "--- a\n+++ b\n@@ -1,2 +1 @@\n x\n-y\n"},
      {"from nothing", "", "a\n", "--- a\n+++ b\n@@ -0,0 +1 @@\n+a\n"},
      {"two changes far apart, two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
       "one\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ntwelve\n",
       "--- a\n+++ b\n@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n"
       "+twelve\n"},
      {"two changes near, one hunk", "1\n2\n3\n4\n5\n", "one\n2\n3\n4\nfive\n",
       "--- a\n+++ b\n@@ -1,5 +1,5 @@\n-1\n+one\n 2\n 3\n 4\n-5\n+five\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnifiedDiff(c.before, c.after, "a", "b", 1000), c.diff) << c.what;
  }
}

// Applying the diff to the first text gives the second: the edit is right
// on texts of many kinds of changes.
TEST(UnifiedDiff, ItsEditMakesTheSecondText) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> before;
    for (int i = 0; i < 60; ++i) before.push_back(std::to_string(random() % 8));
    std::vector<std::string> after = before;
    for (int edits = static_cast<int>(random() % 12); edits > 0; --edits) {
      const std::size_t at = random() % (after.size() + 1);
      if (random() % 2 == 0 && at < after.size()) {
        after.erase(after.begin() + static_cast<long>(at));
      } else {
        after.insert(after.begin() + static_cast<long>(at), "n" + std::to_string(random() % 3));
      }
    }
    auto join = [](const std::vector<std::string>& lines) {
      std::string text;
      for (const std::string& line : lines) text += line + "\n";
      return text;
    };
    const std::optional<std::string> diff = UnifiedDiff(join(before), join(after), "a", "b", 1000);
    ASSERT_TRUE(diff.has_value());
    // Applied hunk by hunk.
    std::vector<std::string> made;
    std::size_t next = 0;  // of before
    std::size_t at = 0;
    const std::string& d = *diff;
    while (at < d.size()) {
      const std::size_t end = d.find('\n', at);
      const std::string line = d.substr(at, end - at);
      at = end + 1;
      if (line.rfind("@@ -", 0) == 0) {
        std::size_t start = std::stoul(line.substr(4));
        const std::size_t comma = line.find(',');
        const std::size_t space = line.find(' ', 4);
        const bool empty = comma < space && line.substr(comma + 1, space - comma - 1) == "0";
        const std::size_t first = empty ? start : start - 1;
        while (next < first) made.push_back(before[next++]);
      } else if (!line.empty() && line[0] == ' ') {
        made.push_back(before[next++]);
      } else if (!line.empty() && line[0] == '-' && line.rfind("--- ", 0) != 0) {
        EXPECT_EQ(line.substr(1), before[next]);
        ++next;
      } else if (!line.empty() && line[0] == '+' && line.rfind("+++ ", 0) != 0) {
        made.push_back(line.substr(1));
      }
    }
    while (next < before.size()) made.push_back(before[next++]);
    EXPECT_EQ(made, after) << "round " << round << "\n" << d;
  }
}

TEST(UnifiedDiff, TooManyChangesAreSaidSo) {
  std::string before, after;
  for (int i = 0; i < 500; ++i) {
    before += "a" + std::to_string(i) + "\n";
    after += "b" + std::to_string(i) + "\n";
  }
  EXPECT_FALSE(UnifiedDiff(before, after, "a", "b", 100).has_value());
  EXPECT_TRUE(UnifiedDiff(before, after, "a", "b", 1000).has_value());
  // The same lines in the other order: the search itself gives up.
  std::string reversed;
  for (int i = 499; i >= 0; --i) reversed += "a" + std::to_string(i) + "\n";
  EXPECT_FALSE(UnifiedDiff(before, reversed, "a", "b", 100).has_value());
  EXPECT_TRUE(UnifiedDiff(before, reversed, "a", "b", 1000).has_value());
}

}  // namespace
}  // namespace velliper
