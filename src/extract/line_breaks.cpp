#include "extract/line_breaks.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

// A lone break is a CR or LF that is not half of a CR LF: there are as many
// as CRs and LFs together, less two for each pair.
std::size_t CountLoneBreaks(const char* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t breaks = data[0] == '\r' || data[0] == '\n' ? 1 : 0;
  std::size_t pairs = 0;
  std::size_t i = 1;  // every position from here on has one before it
#if defined(__x86_64__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  auto sum = [&](__m128i counts) {
    __m128i halves = _mm_sad_epu8(counts, zero);
    return static_cast<std::size_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  };
  while (i + 16 <= size) {
    // Byte counters, summed before any of them can pass 255.
    __m128i block_breaks = zero;
    __m128i block_pairs = zero;
    for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
      __m128i is_lf = _mm_cmpeq_epi8(v, lf);
      block_breaks = _mm_sub_epi8(block_breaks, _mm_or_si128(_mm_cmpeq_epi8(v, cr), is_lf));
      block_pairs = _mm_sub_epi8(block_pairs, _mm_and_si128(_mm_cmpeq_epi8(before, cr), is_lf));
    }
    breaks += sum(block_breaks);
    pairs += sum(block_pairs);
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\r') {
      ++breaks;
    } else if (data[i] == '\n') {
      ++breaks;
      if (data[i - 1] == '\r') ++pairs;
    }
  }
  return breaks - 2 * pairs;
}

}  // namespace

std::string UniformLineBreaks(std::string text) {
  const std::size_t size = text.size();
  std::size_t shift = CountLoneBreaks(text.data(), size);
  if (shift == 0) return text;

  // From the back: the text before `end` has not moved yet and moves right by
  // `shift`, the number of lone breaks in it; each of them widens by one
  // byte. Once the first one is widened, the rest is in place.
  text.resize(size + shift);
  char* data = text.data();
  std::size_t end = size;
  bool lf_at_end = false;  // whether the byte at `end` was LF before it moved
  auto widen = [&](std::size_t at) {
    data[at + shift] = '\n';
    data[at + shift - 1] = '\r';
    --shift;
  };
#if defined(__x86_64__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  // The 16 bytes before `to` move right by `shift`, with one load and one
  // store. The store reaches below the bytes that belong there; those are
  // written again after it.
  auto move16 = [&](std::size_t to) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + to - 16 + shift),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + to - 16)));
  };
  // Blocks of 16, from the back. While the shift is at least two blocks, no
  // store reaches a byte that is still to be read.
  while (shift >= 32 && end >= 32) {
    const std::size_t from = end - 16;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from - 1));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    const auto cr_before = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(before, cr)));
    const unsigned lf_after = (lfs >> 1) | (lf_at_end ? 0x8000u : 0u);
    unsigned lone = (lfs & ~cr_before) | (crs & ~lf_after);
    // Each lone break from the top: the bytes above it move by the shift,
    // it widens, and the shift drops by one for the bytes below it.
    std::size_t top = end;
    while (lone != 0) {
      const std::size_t at = from + static_cast<std::size_t>(31 - __builtin_clz(lone));
      lone &= ~(1u << (at - from));
      move16(top);
      widen(at);
      top = at;
    }
    move16(top);
    lf_at_end = (lfs & 1u) != 0;
    end = from;
  }
#endif
  while (shift > 0 && end > 0) {
    const std::size_t at = --end;
    const char c = data[at];
    const bool lone = c == '\n' ? !(at > 0 && data[at - 1] == '\r') : c == '\r' && !lf_at_end;
    if (lone) {
      widen(at);
    } else {
      data[at + shift] = c;
    }
    lf_at_end = c == '\n';
  }
  return text;
}

}  // namespace velliper
