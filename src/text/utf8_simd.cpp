#include "text/utf8_simd.h"

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace velliper {
namespace {

#if defined(__x86_64__)
// The check of Keiser and Lemire ("Validating UTF-8 in less than one
// instruction per byte"): each byte with the one before it is looked up by
// nibbles in three tables of the faults the pair can begin, and a third or
// fourth byte must be where the lead two or three back asks for one.
constexpr char kTooShort = 1 << 0;  // a lead, then no continuation
constexpr char kTooLong = 1 << 1;   // ASCII, then a continuation
constexpr char kOverlong3 = 1 << 2;
constexpr char kTooLarge = 1 << 3;
constexpr char kSurrogate = 1 << 4;
constexpr char kOverlong2 = 1 << 5;
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;
constexpr char kTwoContinuations = static_cast<char>(1 << 7);
constexpr char kCarry = kTooShort | kTooLong | kTwoContinuations;

template <int N>
__attribute__((target("ssse3"))) inline __m128i Before(__m128i bytes, __m128i previous) {
  return _mm_alignr_epi8(bytes, previous, 16 - N);
}

__attribute__((target("ssse3"))) inline __m128i HighNibbles(__m128i bytes) {
  return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}

// The faults of the 16 bytes `bytes` given the 16 before them: zero if none.
__attribute__((target("ssse3"))) inline __m128i Faults(__m128i bytes, __m128i previous) {
  const __m128i before1 = Before<1>(bytes, previous);
  const __m128i first_high = _mm_shuffle_epi8(
      _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
                    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
      HighNibbles(before1));
  constexpr char kLarge = kCarry | kTooLarge | kTooLarge1000;
  const __m128i first_low = _mm_shuffle_epi8(
      _mm_setr_epi8(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                    kCarry, kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                    kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge),
      _mm_and_si128(before1, _mm_set1_epi8(0x0F)));
  constexpr char kContinuation = kTooLong | kOverlong2 | kTwoContinuations;
  const __m128i second_high = _mm_shuffle_epi8(
      _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                    kTooShort, kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4,
                    kContinuation | kOverlong3 | kTooLarge, kContinuation | kSurrogate | kTooLarge,
                    kContinuation | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort,
                    kTooShort),
      HighNibbles(bytes));
  const __m128i pairs = _mm_and_si128(_mm_and_si128(first_high, first_low), second_high);
  // A lead of three or four bytes two or three back: this byte must continue.
  const __m128i third = _mm_subs_epu8(Before<2>(bytes, previous), _mm_set1_epi8(0xE0 - 0x80));
  const __m128i fourth = _mm_subs_epu8(Before<3>(bytes, previous), _mm_set1_epi8(0xF0 - 0x80));
  const __m128i must_continue =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(must_continue, pairs);
}

__attribute__((target("ssse3"))) std::size_t CheckedBytes(const unsigned char* data,
                                                          std::size_t from, std::size_t size) {
  const __m128i zero = _mm_setzero_si128();
  __m128i previous = zero;  // `from` starts a character: as if ASCII came before
  bool previous_ascii = true;
  std::size_t i = from;
  for (; i + 64 <= size; i += 64) {
    __m128i b[4];
    for (int k = 0; k < 4; ++k) {
      b[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k));
    }
    const __m128i all = _mm_or_si128(_mm_or_si128(b[0], b[1]), _mm_or_si128(b[2], b[3]));
    // A NUL is a fault too.
    __m128i faults =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b[0], zero), _mm_cmpeq_epi8(b[1], zero)),
                     _mm_or_si128(_mm_cmpeq_epi8(b[2], zero), _mm_cmpeq_epi8(b[3], zero)));
    const bool ascii = _mm_movemask_epi8(all) == 0;
    if (!ascii || !previous_ascii) {
      faults = _mm_or_si128(faults, Faults(b[0], previous));
      for (int k = 1; k < 4; ++k) faults = _mm_or_si128(faults, Faults(b[k], b[k - 1]));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(faults, zero)) != 0xFFFF) break;
    previous = b[3];
    previous_ascii = ascii;
  }
  // Back to the start of the last character that began before `i`: it may
  // run on into bytes not yet checked.
  std::size_t start = i;
  while (start > from && (data[start - 1] & 0xC0) == 0x80) --start;
  if (start > from && data[start - 1] >= 0xC0) --start;
  return start;
}
#endif

}  // namespace

std::size_t CheckedUtf8Prefix(const unsigned char* data, std::size_t from, std::size_t size) {
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return CheckedBytes(data, from, size);
#endif
  (void)data;
  (void)size;
  return from;
}

}  // namespace velliper
