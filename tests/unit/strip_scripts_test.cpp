/*
 * Tests the removal of scripts from markup, which cuts from "<script" through the next "/script>"
 * in any ASCII letter case and keeps an opening that has no close. A table of worked cases and
 * random inputs run at each scan level the machine offers, so that the vector code and the plain
 * code must agree. For the random inputs the expected text comes from PCRE2. Each input is given
 * both as a named string and as a temporary, which covers the work in place.
 */
#include "extract/strip_scripts.h"

#include <gtest/gtest.h>

#include <random>

#include "extract/strip_scripts_levels.h"
#include "support/pcre2_strip.h"

namespace velliper {
namespace {

std::string LevelName(ScanLevel level) {
  // Without a default, compilers can warn when a new level has no name here; the return after the
  // switch serves values outside the enum.
  switch (level) {
    case ScanLevel::kPlain:
      return "plain";
    case ScanLevel::kSse2:
      return "sse2";
    case ScanLevel::kAvx2:
      return "avx2";
  }
  return "?";
}

struct Case {
  std::string input;
  std::string result;
};

// The rule knows no quotes, comments or nesting. In "<script>var s='/script>';f();</script>" the
// "/script>" inside the quotes ends the cut, and the real close stays as text. An opening and a
// close may touch, as in "<script/script>", but "</script >" with a space closes nothing.
std::vector<Case> Cases() {
  std::string big_script = "<script>" + std::string(100 * 1024, 'x') + "</script>";
  return {
      // The worked examples of the rule.
      {"<p>a</p><script type='text/javascript'>var x = 1;</script><p>b</p>", "<p>a</p><p>b</p>"},
      {"<SCRIPT language=javascript>f();</SCRIPT>", ""},
      {"A<Script>x</sCrIpT>B", "AB"},
      {"<script>\r\na();\r\n</script>!", "!"},
      {"<script>a</script>X<script>b</script>Y", "XY"},
      {"<script src='a.js' defer></script>", ""},
      {"<script>var s='/script>';f();</script>", "';f();</script>"},
      {"<script>a<p>X</p><script>b</script>Y", "Y"},
      {"A<script>b", "A<script>b"},
      {"<script>a</script >B<script>c</script>D", "D"},
      {"<script>a</script >B", "<script>a</script >B"},
      {"<script>a</script><noscript>n</noscript>", "<noscript>n</noscript>"},
      {"<scripts>a</script>", ""},
      {"<script>a/script>", ""},
      {"<!-- <script>a</script> -->", "<!--  -->"},
      // Rows that tell engines apart.
      {"<\xC5\xBF"
       "cript>a</script>",
       "<\xC5\xBF"
       "cript>a</script>"},                                        // U+017F is not an s
      {"<scr\xC4\xB0pt>a</script>", "<scr\xC4\xB0pt>a</script>"},  // U+0130 is not an i
      {"<script>a</scr\xC4\xB0pt>", "<script>a</scr\xC4\xB0pt>"},
      {"<script/script>", ""},
      {"<script>\rline\nline\r\n</script>z", "z"},
      {"a<noscript>b</noscript>c", "a<noscript>b</noscript>c"},
      {"x" + big_script + "y", "xy"},
      {"", ""},
      {"no markup at all", "no markup at all"},
      {"<<<<script>>>>/script>>>", "<<<>>"},
      {"</script><script>a", "</script><script>a"},
      {"<script>a</script/script>", ""},  // "/script/" does not close
      {"<SCRIPT>a</ScRiPt>", ""},
      {std::string("<script>\0</script>\0", 19), std::string("\0", 1)},
  };
}

TEST(StripScripts, FollowsTheRuleAtEveryLevel) {
  for (ScanLevel level : AvailableScanLevels()) {
    for (const Case& c : Cases()) {
      EXPECT_EQ(StripScriptsAt(level, c.input), c.result)
          << LevelName(level) << ": " << c.input.substr(0, 80);
      // The temporary may be changed in its own buffer, where a write that ran ahead of the
      // reading would spoil text not yet scanned.
      EXPECT_EQ(StripScriptsAt(level, std::string(c.input)), c.result)
          << LevelName(level) << " in place: " << c.input.substr(0, 80);
    }
  }
  // The same table through the entry that takes no level.
  for (const Case& c : Cases()) {
    EXPECT_EQ(StripScripts(c.input), c.result);
    EXPECT_EQ(StripScripts(std::string(c.input)), c.result);
  }
}

// Random inputs over the pattern's alphabet, of lengths around the vector
// widths, so that matches fall across every block boundary.
TEST(StripScripts, AgreesWithPcre2OnRandomInputs) {
  test::Pcre2Strip reference(false);
  // A fixed seed, so that a failing input comes up again on the next run.
  std::mt19937 random(20261220);
  // Whole markers stand beside fragments that can join into one, as "<scrip" and "t" do. The last
  // piece is U+017F, which Unicode case folding equates with s and the rule does not.
  const std::string pieces[] = {"<script", "<SCRIPT", "/script>", "</sCrIpT>", "<",
                                "/",       ">",       "s",        "t",         "x",
                                "\r\n",    "script",  "<scrip",   "cript>",    "\xC5\xBF"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    // Targets run from 0 to 149 bytes; the last piece may carry the input a few bytes past its
    // target.
    std::size_t target = static_cast<std::size_t>(round % 150);
    while (input.size() < target) input += pieces[pick(random)];
    std::string expected = reference(input);
    for (ScanLevel level : AvailableScanLevels()) {
      ASSERT_EQ(StripScriptsAt(level, input), expected) << LevelName(level) << ": " << input;
      ASSERT_EQ(StripScriptsAt(level, std::string(input)), expected)
          << LevelName(level) << " in place: " << input;
    }
  }
}

// Each input lacks half of the pattern, so it must come back whole. Searching to the end again
// from each of the 5000 openings would take time quadratic in the length.
TEST(StripScripts, KeepsAnInputOfOnlyOpeningsOrOnlyCloses) {
  struct Row {
    std::string input;
  } rows[] = {
      {std::string(100000, '<')},
      {[] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "<script";
        return s;
      }()},
      {[] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "/script>";
        return s;
      }()},
  };
  for (const Row& row : rows) {
    for (ScanLevel level : AvailableScanLevels()) {
      EXPECT_EQ(StripScriptsAt(level, row.input), row.input) << LevelName(level);
    }
  }
}

}  // namespace
}  // namespace velliper
