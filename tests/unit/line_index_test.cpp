#include "text/line_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velliper {
namespace {

TEST(LineIndex, NumbersTheLinesAtEveryBreak) {
  const std::string text = "a\r\nb\nc\rd\r\n\r\ne";
  struct Case {
    std::size_t offset;
    std::size_t line;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {7, 4}, {10, 5}, {12, 6}, {99, 6}};
  LineIndex index;
  for (const Case& c : cases) EXPECT_EQ(index.LineAt(text, c.offset), c.line) << c.offset;
  EXPECT_EQ(index.LineCount(text), 6u);
  index.Reset();
  EXPECT_EQ(index.LineCount(""), 1u);
}

TEST(LineIndex, AgreesWithACountFromTheStartAcrossBlocks) {
  std::mt19937 random(3);
  const char alphabet[] = {'a', '\r', '\n', 'b'};
  std::string text;
  for (int i = 0; i < 300000; ++i) text += alphabet[random() % 4];
  // The line of each offset, counted from the start.
  std::vector<std::size_t> lines(text.size() + 1, 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool breaks =
        text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    lines[i + 1] = lines[i] + breaks;
  }
  // Asked from the end first, so that blocks are counted ahead of any place
  // asked for before.
  LineIndex index;
  for (std::size_t i = text.size() + 1; i-- > 0;) {
    if (i % 997 == 0 || i + 1 == lines.size()) {
      ASSERT_EQ(index.LineAt(text, i), lines[i]) << i;
    }
  }
  EXPECT_EQ(index.LineCount(text), lines.back());
  // And from the start, a block more at a time.
  LineIndex forward;
  for (std::size_t i = 0; i < lines.size(); i += 1009) ASSERT_EQ(forward.LineAt(text, i), lines[i]);
}

}  // namespace
}  // namespace velliper
