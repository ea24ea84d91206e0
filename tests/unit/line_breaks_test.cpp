#include "extract/line_breaks.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velliper
