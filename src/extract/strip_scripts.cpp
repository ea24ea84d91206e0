#include "extract/strip_scripts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "extract/strip_scripts_levels.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__x86_64__)
#include <immintrin.h>
#define VELLIPER_X86 1
#endif

namespace velliper {
namespace {

// A pattern is matched byte by byte; its ASCII letters match either case and
// nothing else folds, so no character outside ASCII stands for a letter.
struct Pattern {
  const char* text;  // lower case
  std::size_t size;
};

constexpr Pattern kOpen{"<script", 7};
constexpr Pattern kClose{"/script>", 8};

constexpr bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

inline bool MatchesAt(const char* p, const Pattern& pattern) {
  for (std::size_t k = 0; k < pattern.size; ++k) {
    char c = pattern.text[k];
    char b = p[k];
    if (IsLetter(c) ? static_cast<char>(b | 0x20) != c : b != c) return false;
  }
  return true;
}

// Position of the first match of `pattern` in [from, size), or size.
std::size_t FindPlain(const char* data, std::size_t from, std::size_t size,
                      const Pattern& pattern) {
  if (size < pattern.size) return size;
  const std::size_t last = size - pattern.size;
  for (std::size_t i = from; i <= last; ++i) {
    const void* hit = std::memchr(data + i, pattern.text[0], last - i + 1);
    if (hit == nullptr) return size;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    if (MatchesAt(data + i, pattern)) return i;
  }
  return size;
}

#ifdef VELLIPER_X86

// The vector scans filter on three bytes of the pattern at once (the first,
// the second and the last), then check each candidate in full.

std::size_t FindSse2(const char* data, std::size_t from, std::size_t size, const Pattern& pattern) {
  constexpr std::size_t kWidth = 16;
  const std::size_t tail = pattern.size - 1;
  const __m128i first = _mm_set1_epi8(pattern.text[0]);
  const __m128i second = _mm_set1_epi8(pattern.text[1]);
  const __m128i last = _mm_set1_epi8(pattern.text[tail]);
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i last_fold = IsLetter(pattern.text[tail]) ? fold : _mm_setzero_si128();
  std::size_t i = from;
  for (; i + tail + kWidth <= size; i += kWidth) {
    const char* p = data + i;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + tail));
    __m128i hits = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(_mm_or_si128(b, fold), second)),
        _mm_cmpeq_epi8(_mm_or_si128(c, last_fold), last));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (MatchesAt(data + at, pattern)) return at;
      mask &= mask - 1;
    }
  }
  return FindPlain(data, i, size, pattern);
}

struct Avx2Filter {
  __m256i first, second, last, fold, last_fold;
};

// Bit k is set when the three filtered bytes match at p + k.
__attribute__((target("avx2"))) inline std::uint32_t Avx2Candidates(const Avx2Filter& f,
                                                                    const char* p,
                                                                    std::size_t tail) {
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tail));
  __m256i hits =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, f.first),
                                        _mm256_cmpeq_epi8(_mm256_or_si256(b, f.fold), f.second)),
                       _mm256_cmpeq_epi8(_mm256_or_si256(c, f.last_fold), f.last));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) std::size_t FindAvx2(const char* data, std::size_t from,
                                                     std::size_t size, const Pattern& pattern) {
  constexpr std::size_t kWidth = 32;
  const std::size_t tail = pattern.size - 1;
  const Avx2Filter filter{
      _mm256_set1_epi8(pattern.text[0]), _mm256_set1_epi8(pattern.text[1]),
      _mm256_set1_epi8(pattern.text[tail]), _mm256_set1_epi8(0x20),
      IsLetter(pattern.text[tail]) ? _mm256_set1_epi8(0x20) : _mm256_setzero_si256()};
  std::size_t i = from;
  // Two vectors a round, so that the loads of one overlap the tests of the other.
  for (; i + tail + 2 * kWidth <= size; i += 2 * kWidth) {
    std::uint64_t mask =
        Avx2Candidates(filter, data + i, tail) |
        (static_cast<std::uint64_t>(Avx2Candidates(filter, data + i + kWidth, tail)) << 32);
    while (mask != 0) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (MatchesAt(data + at, pattern)) return at;
      mask &= mask - 1;
    }
  }
  return FindSse2(data, i, size, pattern);
}

#endif  // VELLIPER_X86

using FindFunction = std::size_t (*)(const char*, std::size_t, std::size_t, const Pattern&);

FindFunction FinderFor(ScanLevel level) {
#ifdef VELLIPER_X86
  switch (level) {
    case ScanLevel::kAvx2:
      return FindAvx2;
    case ScanLevel::kSse2:
      return FindSse2;
    case ScanLevel::kPlain:
      break;
  }
#else
  (void)level;
#endif
  return FindPlain;
}

// A result of many megabytes lands in freshly mapped memory, where faulting
// in one small page after the other costs more than the scan; huge pages
// take that cost away where the system offers them.
void PreferHugePages(std::string& buffer) {
#ifdef __linux__
  constexpr std::uintptr_t kHugePage = 2u << 20;
  if (buffer.capacity() < 4 * kHugePage) return;
  auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  std::uintptr_t last = (begin + buffer.capacity()) & ~(kHugePage - 1);
  if (last > first) ::madvise(buffer.data() + (first - begin), last - first, MADV_HUGEPAGE);
#else
  (void)buffer;
#endif
}

// Calls keep(from, length) for each run of `html` outside the script blocks,
// in order.
template <typename Keep>
void ForEachKeptRun(FindFunction find, std::string_view html, Keep&& keep) {
  const char* data = html.data();
  const std::size_t size = html.size();
  std::size_t kept = 0;  // start of the text not yet handed on
  for (std::size_t open = find(data, 0, size, kOpen); open != size;
       open = find(data, kept, size, kOpen)) {
    std::size_t close = find(data, open + kOpen.size, size, kClose);
    if (close == size) break;  // no close: nothing more is removed
    keep(kept, open - kept);
    kept = close + kClose.size;
  }
  keep(kept, size - kept);
}

std::string Strip(FindFunction find, std::string_view html) {
  std::string result;
  result.reserve(html.size());  // the only allocation: the result is never longer
  PreferHugePages(result);
  ForEachKeptRun(find, html, [&](std::size_t from, std::size_t length) {
    result.append(html.data() + from, length);
  });
  return result;
}

// The kept runs move left in the buffer itself; a run never moves past text
// the scan has yet to read.
std::string StripInPlace(FindFunction find, std::string html) {
  char* data = html.data();
  std::size_t to = 0;
  ForEachKeptRun(find, html, [&](std::size_t from, std::size_t length) {
    if (to != from) std::memmove(data + to, data + from, length);
    to += length;
  });
  html.resize(to);
  return html;
}

ScanLevel BestScanLevel() {
#ifdef VELLIPER_X86
  if (__builtin_cpu_supports("avx2")) return ScanLevel::kAvx2;
  return ScanLevel::kSse2;
#else
  return ScanLevel::kPlain;
#endif
}

FindFunction BestFind() {
  static const FindFunction find = FinderFor(BestScanLevel());
  return find;
}

}  // namespace

std::vector<ScanLevel> AvailableScanLevels() {
  std::vector<ScanLevel> levels{ScanLevel::kPlain};
#ifdef VELLIPER_X86
  levels.push_back(ScanLevel::kSse2);
  if (__builtin_cpu_supports("avx2")) levels.push_back(ScanLevel::kAvx2);
#endif
  return levels;
}

std::string StripScriptsAt(ScanLevel level, std::string_view html) {
  return Strip(FinderFor(level), html);
}

std::string StripScriptsAt(ScanLevel level, std::string&& html) {
  return StripInPlace(FinderFor(level), std::move(html));
}

std::string StripScripts(std::string_view html) {
  return Strip(BestFind(), html);
}

std::string StripScripts(std::string&& html) {
  return StripInPlace(BestFind(), std::move(html));
}

}  // namespace velliper
