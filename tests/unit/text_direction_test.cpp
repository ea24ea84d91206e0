#include "text/text_direction.h"

#include <gtest/gtest.h>

#include <string>

namespace velliper {
namespace {

constexpr auto kLtr = TextDirection::kLeftToRight;
constexpr auto kRtl = TextDirection::kRightToLeft;
constexpr auto kNone = TextDirection::kNeutral;

TEST(TextDirection, GivesEachCharacterItsOwnDirection) {
  struct Case {
    char32_t c;
    TextDirection direction;
  } cases[] = {
      {U'a', kLtr},      {0x00E9, kLtr},  {0x4E2D, kLtr},   // Latin, Han
      {0x05D0, kRtl},    {0x0627, kRtl},  {0x0710, kRtl},   // Hebrew, Arabic, Syriac
      {0x07CA, kRtl},    {0xFB50, kRtl},  {0x10900, kRtl},  // N'Ko, a presentation form, Phoenician
      {0x05FF, kRtl},    {0x200F, kRtl},                    // unassigned in the Hebrew block, RLM
      {U'1', kNone},     {0x0661, kNone}, {U' ', kNone},    // digits, Arabic-Indic too
      {0x0301, kNone},   {0x2067, kNone},                   // a mark, RLI
      {0x110000, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrongDirection(c.c), c.direction) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(TextDirection, AParagraphTakesItsFirstStrongCharacter) {
  const std::string alef = "\xD7\x90", arabic = "\xD8\xB9", rli = "\xE2\x81\xA7",
                    lri = "\xE2\x81\xA6", pdi = "\xE2\x81\xA9";
  struct Case {
    const char* name;
    std::string text;
    TextDirection direction;
  } cases[] = {
      {"empty", "", kNone},
      {"digits and punctuation", "12, 34; (56)", kNone},
      {"Latin", "abc", kLtr},
      {"a tag before Hebrew", "<p>" + alef, kLtr},
      {"Hebrew before Latin", "12 " + alef + " abc", kRtl},
      {"Arabic", arabic + arabic, kRtl},
      {"what an isolate holds is left out", rli + "abc" + pdi + alef, kRtl},
      {"isolates nest", lri + rli + alef + pdi + "x" + pdi + arabic, kRtl},
      {"a pop without an isolate is neutral", pdi + "a", kLtr},
      {"an isolate left open holds the rest", lri + alef, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParagraphDirection(c.text), c.direction) << c.name;
  }
}

// Asked in any order, also again and after a new text, each place gets the
// direction of its own paragraph.
TEST(TextDirection, EachPlaceTakesItsParagraphsDirection) {
  const std::string alef = "\xD7\x90";
  const std::string first = "ab " + alef + "\r\n" + alef + "b\n\n12\r" + alef;
  struct Case {
    std::size_t offset;
    bool right_to_left;
  } cases[] = {
      {7, true},    // the second paragraph's start
      {0, false},   // the first one's
      {3, false},   // Hebrew in a left-to-right paragraph
      {5, false},   // its CR
      {9, true},    // the second paragraph's last letter
      {7, true},    // again
      {11, false},  // an empty one
      {12, false},  // digits only
      {15, true},   // the last, to the text's end
      {17, true},
  };
  ParagraphDirections directions;
  for (const Case& c : cases) {
    EXPECT_EQ(directions.RightToLeft(first, c.offset), c.right_to_left) << c.offset;
  }
  directions.Reset();
  const std::string second = alef + "\nab";
  EXPECT_TRUE(directions.RightToLeft(second, 0));
  EXPECT_FALSE(directions.RightToLeft(second, 4));
}

}  // namespace
}  // namespace velliper
