/*
 * Checks the caret's steps by character and by word, and the ranges that word and line selections
 * cover, in UTF-8 text with mixed line ends. The step functions share one signature, from a text
 * and a byte offset to a new offset, so ExpectSteps can run each of them on pairs of marked
 * strings. WordAt and LineAt return ranges and are compared by offsets instead.
 */
#include "text/text_motion.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

// "|" marks the offset before and after a step.
struct Step {
  std::string before;
  std::string after;
};

// The string must hold a bar: without one, find gives npos and erase throws. "a|b" becomes {"ab",
// 1}.
std::pair<std::string, std::size_t> Unmark(const std::string& marked) {
  std::size_t at = marked.find('|');
  std::string text = marked;
  text.erase(at, 1);
  return {text, at};
}

void ExpectSteps(std::size_t (*step)(std::string_view, std::size_t),
                 std::initializer_list<Step> steps) {
  for (const Step& s : steps) {
    auto [text, from] = Unmark(s.before);
    auto [expected_text, to] = Unmark(s.after);
    // Both sides must be one text apart from the bar, or the two offsets could not be compared.
    ASSERT_EQ(text, expected_text);
    EXPECT_EQ(step(text, from), to) << s.before << " -> " << s.after;
  }
}

TEST(TextMotion, CharacterStepsTakeWholeCharactersAndLineBreaks) {
  // CR LF is one step, so from 1 in "a\r\nb" the caret goes to 3, while a lone CR takes it only to
  // 2. At the text's end it stays.
  ExpectSteps(NextCharacter, {
                                 {"|ab", "a|b"},
                                 {"a|\r\nb", "a\r\n|b"},
                                 {"a|\rb", "a\r|b"},
                                 {"|\xC3\xA9x", "\xC3\xA9|x"},
                                 {"|\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80|"},
                                 {"ab|", "ab|"},
                             });
  ExpectSteps(PreviousCharacter, {
                                     {"a|b", "|ab"},
                                     {"a\r\n|b", "a|\r\nb"},
                                     {"a\n|b", "a|\nb"},
                                     {"x\xC3\xA9|", "x|\xC3\xA9"},
                                     {"|ab", "|ab"},
                                 });
}

TEST(TextMotion, WordStepsStopAtWordEdges) {
  // Blanks and line breaks are crossed together with the word after them: from 3 in "foo bar" the
  // step ends at 7. Punctuation is a run of its own, so "a.,;b" stops at 4, before the b.
  ExpectSteps(NextWordEnd, {
                               {"|foo bar", "foo| bar"},
                               {"fo|o bar", "foo| bar"},
                               {"foo| bar", "foo bar|"},
                               {"a|.,;b", "a.,;b|"},
                               {"|caf\xC3\xA9 x", "caf\xC3\xA9| x"},
                               {"x|\r\ny", "x\r\ny|"},
                               {"end|", "end|"},
                           });
  // From a word's start the step goes on to the word before it: from 4 in "foo bar" to 0.
  ExpectSteps(PreviousWordStart, {
                                     {"foo bar|", "foo |bar"},
                                     {"foo ba|r", "foo |bar"},
                                     {"foo |bar", "|foo bar"},
                                     {"a_1 (|", "|a_1 ("},
                                     {"\xC3\xA9t\xC3\xA9|", "|\xC3\xA9t\xC3\xA9"},
                                     {"|x", "|x"},
                                 });
}

TEST(TextMotion, WordAndLineSelections) {
  struct Case {
    std::string text;
    std::size_t offset;
    TextRange word;
    TextRange line;
  } cases[] = {
      {"foo bar", 1, {0, 3}, {0, 7}},
      {"foo bar", 3, {3, 4}, {0, 7}},  // the blank after the word
      {"foo  bar", 4, {3, 5}, {0, 8}},
      {"a+b", 1, {1, 2}, {0, 3}},
      {"ab\r\ncd", 2, {2, 2}, {0, 2}},  // at a break nothing is a word
      {"ab\r\ncd", 4, {4, 6}, {4, 6}},
      {"ab\ncd\nef", 3, {3, 5}, {3, 5}},
      {"x\xC3\xA9y z", 1, {0, 4}, {0, 6}},
      {"", 0, {0, 0}, {0, 0}},
      {"ab", 2, {2, 2}, {0, 2}},
  };
  for (const Case& c : cases) {
    // The run that begins at or spans the offset counts, not one that ends there: offset 2 in "ab"
    // gives the empty {2, 2}.
    TextRange word = WordAt(c.text, c.offset);
    EXPECT_EQ(word.begin, c.word.begin) << c.text << " @" << c.offset;
    EXPECT_EQ(word.end, c.word.end) << c.text << " @" << c.offset;
    // A line's range leaves out its break, and an offset at the break still belongs to the line
    // before it.
    TextRange line = LineAt(c.text, c.offset);
    EXPECT_EQ(line.begin, c.line.begin) << c.text << " @" << c.offset;
    EXPECT_EQ(line.end, c.line.end) << c.text << " @" << c.offset;
  }
}

}  // namespace
}  // namespace velliper
