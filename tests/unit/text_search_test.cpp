#include "text/text_search.h"

#include "text/case_fold.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velliper {
namespace {

// The rule, one offset and one character at a time, for valid UTF-8.
std::vector<std::size_t> Naive(const std::string& text, const std::string& typed, bool match_case) {
  SearchQuery query = MakeQuery(typed, match_case);
  auto fold = [&](const char* c) {
    return query.ignore_case ? FoldCase(DecodeUtf8At(c)) : DecodeUtf8At(c);
  };
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i + typed.size() <= text.size();) {
    bool match = !IsContinuationByte(text[i]);
    for (std::size_t k = 0; k < typed.size() && match; k += Utf8Length(typed[k])) {
      match =
          Utf8Length(text[i + k]) == Utf8Length(typed[k]) && fold(&text[i + k]) == fold(&typed[k]);
    }
    if (match) {
      out.push_back(i);
      i += typed.size();
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::size_t> Find(const std::string& text, const std::string& typed, bool match_case) {
  std::vector<std::size_t> out;
  FindMatches(text, MakeQuery(typed, match_case), 0, text.size(), out);
  return out;
}

TEST(TextSearch, CaseIsIgnoredUnlessItIsToMatch) {
  struct Case {
    std::string text;
    std::string query;
    bool match_case;
    std::vector<std::size_t> matches;
  } cases[] = {
      {"Foo foo FOO", "foo", false, {0, 4, 8}},
      {"Foo foo FOO", "Foo", false, {0, 4, 8}},
      {"Foo foo FOO", "Foo", true, {0}},
      {"Foo foo FOO", "foo", true, {4}},
      {"a@b `c", "@", false, {1}},    // not a letter: '@' and '`' differ by the case bit
      {"aaaa", "aa", false, {0, 2}},  // matches do not overlap
      {"x", "xy", false, {}},
      {"", "a", false, {}},
      {"abc", "", false, {}},
      {"gr\xC3\xBC\xC3\x9F Gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC", false, {0, 7}},
      {std::string(40, 'z') + "needle" + std::string(40, 'z') + "NEEDLE",
       "needle",
       false,
       {40, 86}},
      {"line\r\nline", "e\r\nl", false, {3}},
      // Letters outside ASCII fold too.
      {"\xC3\xA9"
       "cole \xC3\x89"
       "cole \xC3\x89"
       "COLE",
       "\xC3\x89"
       "cole",
       false,
       {0, 7, 14}},
      {"\xC3\xA9"
       "cole \xC3\x89"
       "cole",
       "\xC3\x89"
       "cole",
       true,
       {7}},
      {"\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82 "
       "\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3",
       "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82",
       false,
       {0, 15}},  // σίσυφος, ΣΊΣΥΦΟΣ
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD0\xBC\xD0\xBE\xD1\x81",
       "\xD0\xBC\xD0\xBE\xD1\x81",
       false,
       {0, 13}},  // Москва мос
      // A fold that changes the length in UTF-8 is not made: the Kelvin sign
      // is no k here, and the long s no s.
      {"\xE2\x84\xAA k \xC5\xBF s", "k", false, {4}},
      {"\xE2\x84\xAA k \xC5\xBF s", "s", false, {9}},
      {"\xCF\x82 \xCE\xA3", "\xCF\x82", false, {0, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.text, c.query, c.match_case), c.matches) << c.query << " " << c.match_case;
}

TEST(TextSearch, AgreesWithTheRuleOnRandomTexts) {
  std::mt19937 random(7);
  // Characters whose case variants differ in their first or last byte
  // (Σ σ ς, Ǆ ǅ ǆ), in no byte but one (É é), or not at all (€).
  const std::vector<std::string> alphabet = {
      "a",        "b",        "A",        "B",        " ",        "\r",
      "\n",       "@",        "`",        "\xC3\xA9", "\xC3\x89", "\xCE\xA3",
      "\xCF\x83", "\xCF\x82", "\xC7\x84", "\xC7\x85", "\xC7\x86", "\xE2\x82\xAC"};
  auto draw = [&](std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 4000; ++round) {
    const std::string text = draw(random() % 200);
    const std::string query = draw(1 + random() % 4);
    const bool match_case = round % 2 == 1;
    ASSERT_EQ(Find(text, query, match_case), Naive(text, query, match_case))
        << text << " / " << query;
  }
}

TEST(TextSearch, PiecesFindWhatOneScanFinds) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "abab a ba ";
  SearchQuery query = MakeQuery("ab a", false);
  std::vector<std::size_t> whole;
  FindMatches(text, query, 0, text.size(), whole);
  for (std::size_t piece : {1, 7, 16, 33, 1000}) {
    std::vector<std::size_t> pieces;
    for (std::size_t from = 0; from < text.size();) {
      std::size_t to = std::min(text.size(), from + piece);
      FindMatches(text, query, from, to, pieces);
      from = pieces.empty() ? to : std::max(to, pieces.back() + query.needle.size());
    }
    EXPECT_EQ(pieces, whole) << piece;
  }
  std::vector<std::size_t> first;
  EXPECT_EQ(FindMatches(text, query, 5, text.size(), first, 1), 1u);
  EXPECT_EQ(first, std::vector<std::size_t>{whole[1]});
}

}  // namespace
}  // namespace velliper
