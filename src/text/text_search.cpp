#include "text/text_search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/case_fold.h"
#include "text/utf8.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velliper {
namespace {

constexpr bool IsUpper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool IsLetter(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
constexpr unsigned char Lower(unsigned char c) {
  return IsUpper(c) ? static_cast<unsigned char>(c | 0x20) : c;
}

// The length of the well-formed character at `p`, of which `left` bytes
// are there: 1 for ASCII and for a byte that starts none.
std::size_t CharLength(const unsigned char* p, std::size_t left) {
  if (*p < 0x80) return 1;
  return std::max<std::size_t>(1, Utf8SequenceLength(p, left));
}

bool MatchesAt(std::string_view text, const SearchQuery& query, std::size_t at) {
  const auto* here = reinterpret_cast<const unsigned char*>(text.data() + at);
  const auto* needle = reinterpret_cast<const unsigned char*>(query.needle.data());
  const std::size_t n = query.needle.size();
  if (!query.ignore_case) return std::memcmp(here, needle, n) == 0;
  if (query.ascii) {
    for (std::size_t k = 0; k < n; ++k) {
      if (Lower(here[k]) != needle[k]) return false;
    }
    return true;
  }
  // A fold keeps a character's length, so the text's characters line up with
  // the needle's.
  for (std::size_t k = 0; k < n;) {
    const std::size_t length = CharLength(needle + k, n - k);
    if (length == 1) {
      if (Lower(here[k]) != needle[k]) return false;
    } else if (std::memcmp(here + k, needle + k, length) != 0) {
      const char* c = reinterpret_cast<const char*>(here + k);
      if (CharLength(here + k, n - k) != length ||
          FoldCase(DecodeUtf8At(c)) != DecodeUtf8At(query.needle.data() + k)) {
        return false;
      }
    }
    k += length;
  }
  return true;
}

// How a byte of the text is compared with one of the needle: OR-ed with the
// bits in which the same byte of the character's case variants differ
// (0x20 for an ASCII letter), then compared with their union. Only a variant
// of the character gives it, and every variant does.
struct Probe {
  unsigned char fold;
  unsigned char value;
};

Probe ProbeFor(const SearchQuery& query, std::size_t index) {
  auto c = static_cast<unsigned char>(query.needle[index]);
  if (!query.ignore_case) return {0, c};
  if (c < 0x80)
    return IsLetter(c) ? Probe{0x20, static_cast<unsigned char>(c | 0x20)} : Probe{0, c};
  // The character that holds the byte, and the byte's place in it.
  std::size_t start = index;
  while (start > 0 && IsContinuationByte(query.needle[start])) --start;
  const auto* p = reinterpret_cast<const unsigned char*>(query.needle.data() + start);
  if (CharLength(p, query.needle.size() - start) == 1) return {0, c};
  Probe probe{0, c};
  for (char32_t variant : CaseVariants(DecodeUtf8At(query.needle.data() + start))) {
    std::string bytes;
    AppendUtf8(bytes, variant);
    const auto b = static_cast<unsigned char>(bytes[index - start]);
    probe.fold |= static_cast<unsigned char>(b ^ c);
    probe.value |= b;
  }
  return probe;
}

#if defined(__x86_64__)
// The first and the last byte of the needle at 32 places at a time (16
// without AVX2); only where both agree is the whole needle compared. Returns
// where the scan stopped, or `to` once `consider` asked to stop.
template <typename Consider>
__attribute__((target("avx2"))) std::size_t ScanAvx2(const unsigned char* data, std::size_t i,
                                                     std::size_t to, std::size_t n, Probe first,
                                                     Probe last, Consider& consider) {
  const __m256i first_fold = _mm256_set1_epi8(static_cast<char>(first.fold));
  const __m256i first_value = _mm256_set1_epi8(static_cast<char>(first.value));
  const __m256i last_fold = _mm256_set1_epi8(static_cast<char>(last.fold));
  const __m256i last_value = _mm256_set1_epi8(static_cast<char>(last.value));
  for (; i + 32 <= to; i += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + n - 1));
    __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, first_fold), first_value),
                                    _mm256_cmpeq_epi8(_mm256_or_si256(b, last_fold), last_value));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    while (mask != 0) {
      if (consider(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return to;
      mask &= mask - 1;
    }
  }
  return i;
}

template <typename Consider>
std::size_t ScanSse2(const unsigned char* data, std::size_t i, std::size_t to, std::size_t n,
                     Probe first, Probe last, Consider& consider) {
  const __m128i first_fold = _mm_set1_epi8(static_cast<char>(first.fold));
  const __m128i first_value = _mm_set1_epi8(static_cast<char>(first.value));
  const __m128i last_fold = _mm_set1_epi8(static_cast<char>(last.fold));
  const __m128i last_value = _mm_set1_epi8(static_cast<char>(last.value));
  for (; i + 16 <= to; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + n - 1));
    __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, first_fold), first_value),
                                 _mm_cmpeq_epi8(_mm_or_si128(b, last_fold), last_value));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      if (consider(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return to;
      mask &= mask - 1;
    }
  }
  return i;
}
#endif

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

#include "text/word_table.inc"

bool IsWordCharacter(char32_t c) {
  return c <= 0x10FFFF && kWordsIn[kWordBlockOf[c >> 8]][c & 0xFF] != 0;
}

// Whether the character that starts at `at`, or ends there, is part of a
// word; a byte that is no UTF-8 is none.
bool WordAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (*p < 0x80) return IsWordCharacter(*p);
  return CharLength(p, text.size() - at) > 1 && IsWordCharacter(DecodeUtf8At(text.data() + at));
}
bool WordBefore(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && IsContinuationByte(text[start])) --start;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + start);
  return CharLength(p, text.size() - start) == at - start && WordAt(text, start);
}

// Where a match at `at` ends when each character of the text is compared
// by its full fold, or kNone.
std::size_t FoldedMatchEnd(std::string_view text, std::string_view needle, std::size_t at) {
  std::string bytes;
  for (std::size_t k = 0; k < needle.size();) {
    if (at >= text.size()) return kNone;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
    const std::size_t length = CharLength(p, text.size() - at);
    std::string_view fold;
    if (length == 1) {
      bytes.assign(1, static_cast<char>(Lower(*p)));
      fold = bytes;
    } else {
      const char32_t c = DecodeUtf8At(text.data() + at);
      fold = IrregularFoldOf(c);
      if (fold.empty()) {
        bytes.clear();
        AppendUtf8(bytes, FoldCase(c));
        fold = bytes;
      }
    }
    if (needle.compare(k, fold.size(), fold) != 0) return kNone;
    k += fold.size();
    at += length;
  }
  return at;
}

using Span = std::pair<std::size_t, std::size_t>;

// The matches that start in [from, to) and hold one of the query's
// irregular characters, by start, one per start. Each such character is
// tried as part of every match that could reach it: none spans more than
// three bytes of the text for a byte of the needle (the Kelvin sign is
// three bytes, its fold one).
std::vector<Span> IrregularMatches(std::string_view text, const SearchQuery& query,
                                   std::size_t from, std::size_t to) {
  const std::size_t reach = 3 * query.needle.size();
  std::vector<Span> found;
  for (const std::string& character : query.irregular) {
    SearchQuery exact;
    exact.needle = character;
    exact.ignore_case = false;
    exact.ascii = false;
    MatchList places = exact.NewList();
    FindMatches(text, exact, from, std::min(text.size(), to + reach), places);
    for (std::size_t place : places.starts) {
      const std::size_t first = std::max(from, place + 1 > reach ? place + 1 - reach : 0);
      const std::size_t last = std::min(place, to - 1);
      for (std::size_t start = first; start <= last; ++start) {
        const std::size_t end = FoldedMatchEnd(text, query.needle, start);
        if (end != kNone && end > place) found.emplace_back(start, end);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Span& a, const Span& b) { return a.first == b.first; }),
              found.end());
  return found;
}

}  // namespace

std::size_t MatchList::FirstEndingAfter(std::size_t offset) const {
  if (length) {
    const std::size_t reach = offset >= length ? offset - length + 1 : 0;
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), reach) -
                                    starts.begin());
  }
  return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), offset) -
                                  ends.begin());
}

MatchList SearchQuery::NewList() const {
  MatchList list;
  if (irregular.empty()) list.length = std::max<std::size_t>(1, needle.size());
  return list;
}

SearchQuery MakeQuery(std::string_view typed, bool match_case, bool whole_word) {
  SearchQuery query;
  query.ignore_case = !match_case;
  query.whole_word = whole_word;
  auto ascii = [](const std::string& needle) {
    return std::all_of(needle.begin(), needle.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (match_case) {
    query.needle = typed;
    query.ascii = ascii(query.needle);
    return query;
  }
  std::string& folded = query.needle;
  folded.reserve(typed.size());
  const auto* data = reinterpret_cast<const unsigned char*>(typed.data());
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t length = CharLength(data + i, typed.size() - i);
    if (length == 1) {
      folded += static_cast<char>(Lower(data[i]));
    } else {
      const char32_t c = DecodeUtf8At(typed.data() + i);
      const std::string_view fold = IrregularFoldOf(c);
      if (fold.empty()) {
        AppendUtf8(folded, FoldCase(c));
      } else {
        folded += fold;
      }
    }
    i += length;
  }
  query.ascii = ascii(folded);
  for (const IrregularFold& fold : IrregularFolds()) {
    if (folded.find(fold.to) == std::string::npos) continue;
    std::string character;
    AppendUtf8(character, fold.from);
    query.irregular.push_back(std::move(character));
  }
  return query;
}

std::size_t FindMatches(std::string_view text, const SearchQuery& query, std::size_t from,
                        std::size_t to, MatchList& out, std::size_t limit) {
  const std::size_t n = query.needle.size();
  to = std::min(to, text.size());
  if (n == 0 || limit == 0 || from >= to) return 0;
  const std::vector<Span> irregular =
      query.irregular.empty() ? std::vector<Span>() : IrregularMatches(text, query, from, to);
  std::size_t found = 0;
  std::size_t free_from = from;  // matches do not overlap
  // Each place is tried in turn, so that a match that is part of a longer
  // word hides none that is not.
  auto apart = [&](std::size_t begin, std::size_t end) {
    return !query.whole_word || (!WordBefore(text, begin) && !WordAt(text, end));
  };
  auto take = [&](std::size_t begin, std::size_t end) {
    out.Add(begin, end);
    free_from = end;
    return ++found == limit;
  };
  // The irregular matches go in among the others in the order of their starts.
  std::size_t next_irregular = 0;
  auto take_irregular_before = [&](std::size_t at) {
    for (; next_irregular < irregular.size() && irregular[next_irregular].first < at;
         ++next_irregular) {
      const auto [begin, end] = irregular[next_irregular];
      if (begin >= free_from && apart(begin, end) && take(begin, end)) return true;
    }
    return false;
  };
  auto consider = [&](std::size_t at) {
    if (take_irregular_before(at)) return true;
    return at >= free_from && MatchesAt(text, query, at) && apart(at, at + n) && take(at, at + n);
  };

  if (n <= text.size()) {
    // the last offset a match as long as the needle can start at
    const std::size_t scan_to = std::min(to, text.size() - n + 1);
    std::size_t i = from;
    const Probe first = ProbeFor(query, 0);
    const Probe last = ProbeFor(query, n - 1);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    bool stopped = false;
    auto stop_after = [&](std::size_t at) { return stopped = consider(at); };
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    i = avx2 ? ScanAvx2(data, i, scan_to, n, first, last, stop_after)
             : ScanSse2(data, i, scan_to, n, first, last, stop_after);
    if (stopped) return found;
#endif
    for (; i < scan_to; ++i) {
      if ((data[i] | first.fold) == first.value && (data[i + n - 1] | last.fold) == last.value &&
          consider(i)) {
        return found;
      }
    }
  }
  take_irregular_before(kNone);
  return found;
}

}  // namespace velliper
