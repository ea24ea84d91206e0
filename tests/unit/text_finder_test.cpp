#include "text/text_finder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace velliper {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// Takes each end from End(i), because a list may hold one common length or a length for each
// match, and only starts can be read alike for both.
Ranges RangesOf(const MatchList& list) {
  Ranges out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.starts[i], list.End(i));
  return out;
}

// The finder is the caller's, so that Error() can still be read after the search.
Ranges FindAll(const std::string& text, TextFinder& finder) {
  MatchList list = finder.NewList();
  finder.Find(text, 0, text.size(), list);
  return RangesOf(list);
}

// Searched a piece at a time, as the find bar counts.
Ranges FindInPieces(const std::string& text, TextFinder& finder, std::size_t piece) {
  // One list takes the matches of all the calls. The loop goes on from the offset Find returns,
  // not from the piece's own end, and so needs each call to return more than it was given.
  MatchList list = finder.NewList();
  for (std::size_t from = 0; from < text.size();)
    from = finder.Find(text, from, std::min(text.size(), from + piece), list);
  return RangesOf(list);
}

// The flags are, in order: match case, whole word, pattern.
constexpr FindOptions kWord{false, true, false};
constexpr FindOptions kWordCase{true, true, false};
constexpr FindOptions kPattern{false, false, true};
constexpr FindOptions kPatternCase{true, false, true};

TEST(TextFinder, FindsWholeWordsAndPatterns) {
  struct Case {
    std::string text;
    std::string typed;
    FindOptions options;
    Ranges matches;
  } cases[] = {
      // A whole word is not part of a longer one, also where the word is
      // written with letters outside ASCII.
      {"cat concat cat_ cat. (cat)", "cat", kWord, {{0, 3}, {16, 19}, {22, 25}}},
      {"cat concat cat_ cat. (cat)", "cat", {}, {{0, 3}, {7, 10}, {11, 14}, {16, 19}, {22, 25}}},
      {"\xC3\xA9"
       "cat cat",
       "cat",
       kWord,
       {{6, 9}}},
      {"Cat cat", "cat", kWord, {{0, 3}, {4, 7}}},
      {"Cat cat", "cat", kWordCase, {{4, 7}}},
      {"a.b axb", "a.b", kWord, {{0, 3}}},  // a literal's dot is a dot
      {"a+b a+bc", "a+b", kWord, {{0, 3}}},
      // Case folds fully there too, and a match inside a word hides none after it.
      {"Stra\xC3\x9F"
       "e strasse STRASSEN",
       "strasse",
       kWord,
       {{0, 7}, {8, 15}}},
      {"xa-a-a", "a-a", kWord, {{3, 6}}},
      {"\xD0\xBC\xD0\xB8\xD1\x80 \xD0\xBC\xD0\xB8\xD1\x80\xD1\x8B",
       "\xD0\x9C\xD0\x98\xD0\xA0",
       kWord,
       {{0, 6}}},  // мир, миры
      // Patterns.
      {"a1 b22 c333", "\\d+", kPattern, {{1, 2}, {4, 6}, {8, 11}}},
      {"Div div DIV", "div", kPattern, {{0, 3}, {4, 7}, {8, 11}}},
      {"Div div DIV", "div", kPatternCase, {{4, 7}}},
      {"xaax", "a*", kPattern, {{1, 3}}},  // no empty matches
      {"ab\r\ncd\r\nab", "^ab$", kPattern, {{0, 2}, {8, 10}}},
      {"a\r\nb", "a.b", kPattern, {}},  // a dot stays on its line
      {"a\xFF"
       "b a b",
       "a.b",
       kPattern,
       {{4, 7}}},  // a byte that is no UTF-8 matches nothing
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 ok",
       "\\w+",
       kPattern,
       {{0, 12}, {13, 15}}},
      {"price: $5 and 5", "(?<=\\$)\\d", kPattern, {{8, 9}}},
      {"foo foobar", "foo", {true, true, true}, {{0, 3}}},
      {"", "a", kPattern, {}},
  };
  for (const Case& c : cases) {
    TextFinder finder(c.typed, c.options);
    ASSERT_EQ(finder.Error(), "") << c.typed;
    EXPECT_EQ(FindAll(c.text, finder), c.matches) << c.typed << " in " << c.text;
  }
}

// A whole word found as a literal is found where PCRE2 finds it, on texts
// whose characters fold alike in both (one character each).
TEST(TextFinder, WholeWordsAsPcre2FindsThem) {
  std::mt19937 random(11);
  const std::vector<std::string> alphabet = {
      "a",        "A",   "b", "_", "-", " ", "1", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC",
      "\xCC\x81", "\xFF"};
  auto draw = [&](std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string text = draw(random() % 60);
    std::string typed = draw(1 + random() % 3);
    if (typed.find('\xFF') != std::string::npos) continue;  // no query holds it
    const bool match_case = round % 2 == 1;
    TextFinder literal(typed, {match_case, true, false});
    TextFinder pcre2("\\Q" + typed + "\\E", {match_case, true, true});
    ASSERT_EQ(FindAll(text, literal), FindAll(text, pcre2)) << text << " / " << typed;
  }
}

TEST(TextFinder, APatternThatDoesNotCompileSaysWhy) {
  struct Case {
    const char* typed;
    // Positions count from 1: in "[z-a]" the 4 is the a, and in "(ab" it is the place just past
    // the last character.
    const char* error;
  } cases[] = {
      {"(ab", "Missing closing parenthesis at character 4"},
      {"a{2,1}", "Numbers out of order in {} quantifier at character 6"},
      {"[z-a]", "Range out of order in character class at character 4"},
  };
  for (const Case& c : cases) {
    TextFinder finder(c.typed, kPattern);
    EXPECT_EQ(finder.Error(), c.error) << c.typed;
    // Holds each typed text literally, so a finder that fell back to a literal search would find
    // something.
    std::string text = "(ab a{2,1} [z-a]";
    EXPECT_EQ(FindAll(text, finder), Ranges{}) << c.typed;
  }
  // The same text as a literal is fine.
  EXPECT_EQ(TextFinder("(ab", kWord).Error(), "");
}

TEST(TextFinder, APatternPastTheLimitsStopsWithAMessage) {
  // The ways to share a run of a's between the two loops double with each further a, and the b at
  // the end keeps $ from matching.
  TextFinder finder("(a+)+$", kPattern);
  std::string text(64, 'a');
  text += 'b';
  EXPECT_EQ(FindAll(text, finder), Ranges{});
  EXPECT_EQ(finder.Error(), "The pattern is too complex to search this text");
}

TEST(TextFinder, StopsAtItsDeadlineAndGoesOnFromThere) {
  // Each match past more than a slice of the text searched at once.
  std::string text;
  for (int i = 0; i < 5; ++i) text += std::string(std::size_t{300} << 10, 'a') + "b1";
  TextFinder finder("[a-z]1", kPattern);
  const Ranges whole = FindAll(text, finder);
  ASSERT_EQ(whole.size(), 5u);
  // Past its deadline, each search still gets further, and the searches
  // together find what one finds.
  const auto past = TextFinder::Clock::now() - std::chrono::seconds(1);
  MatchList list = finder.NewList();
  std::size_t searches = 0;
  for (std::size_t from = 0; from < text.size(); ++searches) {
    const std::size_t next =
        finder.Find(text, from, text.size(), list, static_cast<std::size_t>(-1), past);
    ASSERT_GT(next, from);
    from = next;
  }
  EXPECT_GT(searches, 5u);
  EXPECT_EQ(RangesOf(list), whole);
}

TEST(TextFinder, PiecesFindWhatOneScanFinds) {
  std::mt19937 random(11);
  const std::vector<std::string> alphabet = {"a", "b", "c", " ", "\r\n", "\xC3\xA9", "_"};
  std::string text;
  for (int i = 0; i < 3000; ++i) text += alphabet[random() % alphabet.size()];
  // Matches longer than any window searched at once, and one that needs
  // what follows it.
  text += std::string(10000, 'a') + "b " + std::string(9000, 'c') + "\r\n";
  // Each query strains a piece's edge in its own way: lookarounds read beyond the match, and
  // "[^\n]{3}" finds the same triples only if the next call starts where the last match ended.
  const std::pair<const char*, FindOptions> queries[] = {
      {"a+b", kPattern},       {"ab(?=c)", kPattern}, {"c+$", kPattern},      {"(?<=b)a", kPattern},
      {"[^\\n]{3}", kPattern}, {"ab", kWord},         {"\xC3\x89", kPattern}, {"a", {}},
  };
  for (const auto& [typed, options] : queries) {
    TextFinder finder(typed, options);
    const Ranges whole = FindAll(text, finder);
    // Two empty results would be equal and prove nothing.
    EXPECT_FALSE(whole.empty()) << typed;
    for (std::size_t piece : {1, 7, 100, 5000}) {
      EXPECT_EQ(FindInPieces(text, finder, piece), whole) << typed << " in pieces of " << piece;
    }
  }
}

// PCRE2 over the whole text at once, as a reference.
Ranges Pcre2FindsAll(const std::string& text, const std::string& expression, bool match_case) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE error_at = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE |
                        (match_case ? 0 : PCRE2_CASELESS),
                    &error, &error_at, context);
  Ranges out;
  if (!code) {
    ADD_FAILURE() << expression;
  } else {
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    for (std::size_t at = 0; pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                         text.size(), at, PCRE2_NOTEMPTY, data, nullptr) > 0;) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
      out.emplace_back(ovector[0], ovector[1]);
      at = ovector[1];
    }
    pcre2_match_data_free(data);
  }
  pcre2_code_free(code);
  pcre2_compile_context_free(context);
  return out;
}

// Texts far longer than one search's window, with runs longer than it at
// random places, so that matches start just before where one window's text
// ends and go on past it.
TEST(TextFinder, MatchesPastOneWindowAreFoundAsInTheWholeText) {
  std::mt19937 random(5);
  const std::vector<std::string> alphabet = {"a", "b", "x",    "y",        "<",
                                             ">", " ", "\r\n", "\xC3\xA9", "\xFF"};
  const std::vector<std::string> runs = {"c", "\xC3\xA9", "b", " ", ">", "\x80"};
  const std::pair<const char*, bool> patterns[] = {
      {"<[^>]*>", false},        {"x[^y]*y", false},
      {"a.*b", false},           {"(?=[^y]*y)x", false},
      {"\\w+", false},           {"a.{3}b|<c{2,5}", true},
      {"(?:ab|x>){2,4}", false}, {"b*+ *+x", true},
      {"\\b\\w{3}\\b", false},   {"c+>", true},
      {"(?<=c)a|y$", false},
  };
  for (int round = 0; round < 3; ++round) {
    std::string text;
    while (text.size() < (std::size_t{600} << 10)) {
      for (int i = random() % 3000; i > 0; --i) text += alphabet[random() % alphabet.size()];
      const std::string& run = runs[random() % runs.size()];
      for (std::size_t i = 20000 + random() % 80000; i > 0; --i) text += run;
    }
    for (const auto& [expression, match_case] : patterns) {
      TextFinder finder(expression, {match_case, false, true});
      ASSERT_EQ(finder.Error(), "") << expression;
      const Ranges expected = Pcre2FindsAll(text, expression, match_case);
      EXPECT_EQ(FindAll(text, finder), expected) << expression << " in round " << round;
      EXPECT_EQ(finder.Error(), "") << expression;
    }
  }
  // A bounded repeat of characters of two bytes that starts before a
  // window's end and ends past its text.
  const std::string text = std::string(60000, 'q') + [] {
    std::string run;
    for (int i = 0; i < 40000; ++i) run += "\xC3\xA9";
    return run;
  }() + "x";
  TextFinder finder(
      "[\xC3\xA9"
      "a]{40000}x",
      kPattern);
  EXPECT_EQ(FindAll(text, finder), (Ranges{{60000, text.size()}}));
}

TEST(TextFinder, MatchListFindsTheMatchesARowShows) {
  MatchList fixed;
  fixed.length = 3;
  for (std::size_t start : {0, 5, 10}) fixed.Add(start, start + 3);
  MatchList varying;
  varying.Add(0, 2);
  varying.Add(4, 9);
  varying.Add(9, 10);
  struct Case {
    const MatchList& list;
    std::size_t offset;
    std::size_t first;
  } cases[] = {
      {fixed, 0, 0},   {fixed, 2, 0},   {fixed, 3, 1},   {fixed, 12, 2},  {fixed, 13, 3},
      {varying, 1, 0}, {varying, 2, 1}, {varying, 8, 1}, {varying, 9, 2}, {varying, 10, 3},
  };
  // The answer is the first match whose end lies beyond the offset. In the varying list offset 9
  // gives 2, since {4, 9} ends there and no longer counts; past the last end the answer is the
  // list's size.
  for (const Case& c : cases) EXPECT_EQ(c.list.FirstEndingAfter(c.offset), c.first) << c.offset;
}

}  // namespace
}  // namespace velliper
