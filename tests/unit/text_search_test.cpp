/*
 * Checks the search for a literal string in UTF-8 text, with case ignored or matched. MakeQuery
 * turns the typed string into a query, the query makes a list, and FindMatches fills that list
 * with byte ranges of the text as it was given, not of its folded form. Tables give the expected
 * places for chosen texts, while random texts are compared with Naive, a slow reference that folds
 * everything first and maps matches back. The last test searches in pieces, where the caller has
 * to carry the end of a match into the next call.
 */
#include "text/text_search.h"

#include "text/case_fold.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace velliper {
namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// The rule for valid UTF-8: fold the whole text, a character at a time, and
// take each leftmost match in it that begins and ends where a character's
// fold does.
Spans Naive(const std::string& text, const std::string& typed, bool match_case) {
  // The needle comes from MakeQuery, so the reference checks the scan and the mapping to bytes,
  // but not how the query itself is folded.
  const std::string needle = MakeQuery(typed, match_case).needle;
  std::string folded;
  // These two run side by side: entry i tells where a character's fold starts and where the
  // character does. They drift apart when a fold has another length, as with the Kelvin sign,
  // three bytes that fold to the single byte k.
  std::vector<std::size_t> starts;  // of each character's fold, then the text's end
  std::vector<std::size_t> from;    // where in the text that character is
  for (std::size_t i = 0; i < text.size(); i += Utf8Length(text[i])) {
    starts.push_back(folded.size());
    from.push_back(i);
    const char32_t c = DecodeUtf8At(&text[i]);
    // With case to match, characters are copied as they are, so both lists hold the same offsets.
    if (match_case) {
      AppendUtf8(folded, c);
    } else if (const std::string_view fold = IrregularFoldOf(c); !fold.empty()) {
      // A fold given as a string goes before FoldCase, which gives a single character; an empty
      // one means there is none.
      folded += fold;
    } else {
      AppendUtf8(folded, FoldCase(c));
    }
  }
  // The closing entries let a match end where the text does.
  starts.push_back(folded.size());
  from.push_back(text.size());
  // Gives the index of the character whose fold starts at this offset, or -1 inside a fold. The
  // binary search works because no fold is empty, so the starts rise strictly.
  auto character_at = [&](std::size_t offset) {
    const auto it = std::lower_bound(starts.begin(), starts.end(), offset);
    return it != starts.end() && *it == offset ? it - starts.begin() : -1;
  };
  Spans out;
  // Take "sss" in "ss\xC3\x9Fss", folded to six s. At 0 the match would end at 3, inside the fold
  // of the sharp s, so it is refused; at 1 it ends at 4, which is a start, and gives bytes 1 to 4.
  // From 4 on, too little is left. An empty needle is kept out because it would match without
  // moving on.
  for (std::size_t at = 0; !needle.empty() && at + needle.size() <= folded.size();) {
    const auto begin = character_at(at);
    const auto end = character_at(at + needle.size());
    if (begin >= 0 && end >= 0 && folded.compare(at, needle.size(), needle) == 0) {
      out.emplace_back(from[begin], from[end]);
      at += needle.size();
    } else {
      ++at;
    }
  }
  return out;
}

Spans Find(const std::string& text, const std::string& typed, bool match_case) {
  const SearchQuery query = MakeQuery(typed, match_case);
  MatchList matches = query.NewList();
  FindMatches(text, query, 0, text.size(), matches);
  Spans out;
  for (std::size_t i = 0; i < matches.size(); ++i)
    out.emplace_back(matches.starts[i], matches.End(i));
  return out;
}

// For tables that give only where matches begin.
std::vector<std::size_t> Starts(const Spans& spans) {
  std::vector<std::size_t> starts;
  for (const auto& span : spans) starts.push_back(span.first);
  return starts;
}

TEST(TextSearch, CaseIsIgnoredUnlessItIsToMatch) {
  // The places are in bytes: the second Greek word starts at 15, after seven letters of two bytes
  // and a space, and NEEDLE at 40 + 6 + 40 = 86.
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
      {"\xCF\x82 \xCE\xA3", "\xCF\x82", false, {0, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Starts(Find(c.text, c.query, c.match_case)), c.matches)
        << c.query << " " << c.match_case;
  }
}

TEST(TextSearch, CaseFoldsFully) {
  const std::string strasse =
      "stra\xC3\x9F"
      "e STRASSE Strasse STRA\xE1\xBA\x9E"
      "E";
  // A match covers whole characters of the text, however long their fold is. The last word of
  // strasse is marked 24 to 32, eight bytes for a needle of seven, because the capital sharp s
  // takes three bytes and folds to two.
  struct Case {
    std::string text;
    std::string query;
    Spans matches;  // as bytes of the text, so that each marks what it matched
  } cases[] = {
      {strasse,
       "stra\xC3\x9F"
       "e",
       {{0, 7}, {8, 15}, {16, 23}, {24, 32}}},
      {strasse, "strasse", {{0, 7}, {8, 15}, {16, 23}, {24, 32}}},
      {strasse, "SS", {{4, 6}, {12, 14}, {20, 22}, {28, 31}}},
      // Half of a character's fold is no match.
      {"\xC3\x9F", "s", {}},
      {"\xEF\xAC\x81nd FIND find", "find", {{0, 5}, {6, 10}, {11, 15}}},      // the fi ligature
      {"\xE2\x84\xAA k K \xC5\xBF s S", "k", {{0, 3}, {4, 5}, {6, 7}}},       // Kelvin, and
      {"\xE2\x84\xAA k K \xC5\xBF s S", "s", {{8, 10}, {11, 12}, {13, 14}}},  // long s
      {"\xC4\xB0stanbul istanbul", "i\xCC\x87stanbul", {{0, 9}}},             // dotted capital I
      // A needle longer in bytes than the text it matches.
      {"\xCE\x90", "\xCE\xB9\xCC\x88\xCC\x81", {{0, 2}}},
      {"ss\xC3\x9Fss", "sss", {{1, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.text, c.query, false), c.matches) << c.query;
}

TEST(TextSearch, AgreesWithTheRuleOnRandomTexts) {
  std::mt19937 random(7);
  // Characters whose case variants differ in their first or last byte
  // (Σ σ ς, Ǆ ǅ ǆ), in no byte but one (É é), or not at all (€).
  // And characters whose fold is longer, shorter or more than one (ß ẞ,
  // the Kelvin sign, ﬁ).
  const std::vector<std::string> alphabet = {"a",
                                             "b",
                                             "A",
                                             "B",
                                             " ",
                                             "\r",
                                             "\n",
                                             "@",
                                             "`",
                                             "\xC3\xA9",
                                             "\xC3\x89",
                                             "\xCE\xA3",
                                             "\xCF\x83",
                                             "\xCF\x82",
                                             "\xC7\x84",
                                             "\xC7\x85",
                                             "\xC7\x86",
                                             "\xE2\x82\xAC",
                                             "s",
                                             "S",
                                             "k",
                                             "f",
                                             "i",
                                             "\xC3\x9F",
                                             "\xE1\xBA\x9E",
                                             "\xE2\x84\xAA",
                                             "\xEF\xAC\x81"};
  // Counts characters, not bytes. Since whole characters are joined, the text is valid UTF-8,
  // which Naive needs to step through it.
  auto draw = [&](std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 4000; ++round) {
    const std::string text = draw(random() % 200);
    // One to four characters, so the query is not empty.
    const std::string query = draw(1 + random() % 4);
    const bool match_case = round % 2 == 1;
    ASSERT_EQ(Find(text, query, match_case), Naive(text, query, match_case))
        << text << " / " << query;
  }
}

TEST(TextSearch, PiecesFindWhatOneScanFinds) {
  std::string text;
  // Each round adds 18 bytes that hold "ab a" once, at byte 2, and the sharp s spelling of
  // "strasse" once, at byte 10, hence the 500 matches below.
  for (int i = 0; i < 500; ++i)
    text +=
        "abab a ba stra\xC3\x9F"
        "e ";
  for (const char* typed : {"ab a", "strasse"}) {
    SearchQuery query = MakeQuery(typed, false);
    MatchList whole = query.NewList();
    FindMatches(text, query, 0, text.size(), whole);
    ASSERT_EQ(whole.size(), 500u) << typed;
    for (std::size_t piece : {1, 7, 16, 33, 1000}) {
      MatchList pieces = query.NewList();
      for (std::size_t from = 0; from < text.size();) {
        std::size_t to = std::min(text.size(), from + piece);
        FindMatches(text, query, from, to, pieces);
        // A match that begins before the piece's end is found in that piece even if it ends later.
        // The next piece then has to start at the match's end, or it could find an overlapping
        // one. With pieces of 1 byte, "ab a" is found from 2 to 3 and the search goes on from 6.
        from = pieces.empty() ? to : std::max(to, pieces.End(pieces.size() - 1));
      }
      EXPECT_EQ(pieces.starts, whole.starts) << typed << " " << piece;
      // Starts alone would not show a match with the wrong length.
      EXPECT_EQ(pieces.ends, whole.ends) << typed << " " << piece;
    }
    MatchList first = query.NewList();
    // The last argument limits the search to one match. Starting at 5 skips the "ab a" at 2, so
    // the first one found is at 20; for "strasse" it is the one at 10.
    EXPECT_EQ(FindMatches(text, query, 5, text.size(), first, 1), 1u);
    EXPECT_EQ(first.starts, std::vector<std::size_t>{*std::lower_bound(
                                whole.starts.begin(), whole.starts.end(), std::size_t{5})});
  }
}

}  // namespace
}  // namespace velliper
