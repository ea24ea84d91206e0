#include "browser/frame_parts.h"

#include <gtest/gtest.h>

namespace velliper::browser {
namespace {

const std::string kToken = "velliperSECRET";

std::string Mark(const std::string& path, const std::string& fallback,
                 const std::string& token = kToken) {
  return "\x02" + token + " " + path + "\x1f" + fallback + "\x03";
}

TEST(FrameParts, MarksTakeTheirFramesAnswers) {
  struct Case {
    const char* name;
    std::string text;
    FrameAnswers answers;
    std::vector<std::string> unanswered;
    std::string filled;
  } cases[] = {
      {"no marks", "<p>plain</p>", {}, {}, "<p>plain</p>"},
      {"answered", "a" + Mark("0", "none") + "b", {{"0", "<x>"}}, {}, "a<x>b"},
      {"unanswered", "a" + Mark("0", "none") + "b", {}, {"0"}, "anoneb"},
      {"nested",
       Mark("0", "-") + Mark("1", "one?"),
       {{"0", "[" + Mark("0/0", "deep?") + "]"}, {"0/0", "deep"}},
       {"1"},
       "[deep]one?"},
      {"a nested frame still to come", Mark("0", "-"), {{"0", Mark("0/3", "?")}}, {"0/3"}, "?"},
      // Another browser's marks, and texts that look like marks, are text.
      {"another token",
       Mark("0", "x", "velliperOTHER"),
       {{"0", "no"}},
       {},
       Mark("0", "x", "velliperOTHER")},
      {"cut short",
       "\x02" + kToken + " 0\x1fhalf",
       {{"0", "no"}},
       {},
       "\x02" + kToken + " 0\x1fhalf"},
      // An answer names only frames below its own: it cannot stand in its own place.
      {"not below", Mark("0", "-"), {{"0", "(" + Mark("0", "self") + ")"}}, {}, "(self)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnansweredFrames(c.text, kToken, c.answers), c.unanswered) << c.name;
    EXPECT_EQ(FillFrames(c.text, kToken, c.answers), c.filled) << c.name;
  }
}

}  // namespace
}  // namespace velliper::browser
