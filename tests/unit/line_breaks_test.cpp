#include "extract/line_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace velliper {
namespace {

TEST(UniformLineBreaks, MakesEveryBreakCrLf) {
  struct Case {
    std::string text;
    std::string result;
  } cases[] = {
      {"", ""},
      {"no breaks", "no breaks"},
      {"a\r\nb", "a\r\nb"},
      {"a\nb\nc", "a\r\nb\r\nc"},
      {"a\rb", "a\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"},  // LF CR is two breaks
      {"a\r\r\nb", "a\r\n\r\nb"},
      {"\n", "\r\n"},
      {"\r", "\r\n"},
      {"end\r", "end\r\n"},
      {"\n\n\n", "\r\n\r\n\r\n"},
      {std::string(40, 'x') + "\n" + std::string(40, 'y'),  // past a vector's width
       std::string(40, 'x') + "\r\n" + std::string(40, 'y')},
      {std::string(15, 'x') + "\r\n" + std::string(15, 'y'),  // CR LF across a block edge
       std::string(15, 'x') + "\r\n" + std::string(15, 'y')},
      {"\xC3\xA9\n\xE2\x82\xAC", "\xC3\xA9\r\n\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(UniformLineBreaks(c.text), c.result) << c.text;
}

// Random texts of breaks and letters around the vector widths, against the
// rule applied byte by byte.
TEST(UniformLineBreaks, AgreesWithTheRuleOnRandomTexts) {
  auto by_bytes = [](const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        out += "\r\n";
        ++i;
      } else if (text[i] == '\r' || text[i] == '\n') {
        out += "\r\n";
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::mt19937 random(20261221);
  // Dense breaks, and breaks between runs of text longer than a vector.
  const std::string alphabets[] = {"\r\nxy", "\r\n" + std::string(40, 'x')};
  for (const std::string& alphabet : alphabets) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 10000; ++round) {
      std::string text(static_cast<std::size_t>(round % 1000), ' ');
      for (char& c : text) c = alphabet[pick(random)];
      ASSERT_EQ(UniformLineBreaks(text), by_bytes(text)) << testing::PrintToString(text);
    }
  }
}

// A page of many megabytes whose breaks are all CR LF is not copied.
TEST(UniformLineBreaks, KeepsTheBufferOfATextWithoutLoneBreaks) {
  std::string text = std::string(100, 'x') + "\r\n" + std::string(100, 'y') + "\r\n";
  const std::string expected = text;
  const char* buffer = text.data();
  std::string result = UniformLineBreaks(std::move(text));
  EXPECT_EQ(result, expected);
  EXPECT_EQ(result.data(), buffer);
}

}  // namespace
}  // namespace velliper
