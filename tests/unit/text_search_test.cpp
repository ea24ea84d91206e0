#include "text/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velliper {
namespace {

// The rule, one offset at a time.
std::vector<std::size_t> Naive(const std::string& text, const std::string& typed) {
  SearchQuery query = MakeQuery(typed);
  auto fold = [&](char c) {
    return query.ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
  };
  std::vector<std::size_t> out;
  for (std::size_t i = 0; typed.size() <= text.size() && i + typed.size() <= text.size();) {
    bool match = true;
    for (std::size_t k = 0; k < typed.size() && match; ++k) {
      match = fold(text[i + k]) == query.needle[k];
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

std::vector<std::size_t> Find(const std::string& text, const std::string& typed) {
  std::vector<std::size_t> out;
  FindMatches(text, MakeQuery(typed), 0, text.size(), out);
  return out;
}

TEST(TextSearch, CaseIsIgnoredUnlessTheQueryHasAnUpperCaseLetter) {
  struct Case {
    std::string text;
    std::string query;
    std::vector<std::size_t> matches;
  } cases[] = {
      {"Foo foo FOO", "foo", {0, 4, 8}},
      {"Foo foo FOO", "Foo", {0}},
      {"a@b `c", "@", {1}},    // not a letter: '@' and '`' differ by the case bit
      {"aaaa", "aa", {0, 2}},  // matches do not overlap
      {"x", "xy", {}},
      {"", "a", {}},
      {"abc", "", {}},
      {"gr\xC3\xBC\xC3\x9F Gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC", {0, 7}},
      {std::string(40, 'z') + "needle" + std::string(40, 'z') + "NEEDLE", "needle", {40, 86}},
      {"line\r\nline", "e\r\nl", {3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.text, c.query), c.matches) << c.query;
}

TEST(TextSearch, AgreesWithTheRuleOnRandomTexts) {
  std::mt19937 random(7);
  const std::string alphabet = "abAB \r\n\xC3\xA9@`";
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string query(1 + random() % 4, ' ');
    for (char& c : query) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(Find(text, query), Naive(text, query)) << text << " / " << query;
  }
}

TEST(TextSearch, PiecesFindWhatOneScanFinds) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "abab a ba ";
  SearchQuery query = MakeQuery("ab a");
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
