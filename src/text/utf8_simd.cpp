#include "text/utf8_simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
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

#define VELLIPER_AVX2 __attribute__((target("avx2")))

// A table of 16 faults, in both halves, for a look-up by nibble.
VELLIPER_AVX2 inline __m256i Table(char t0, char t1, char t2, char t3, char t4, char t5, char t6,
                                   char t7, char t8, char t9, char t10, char t11, char t12,
                                   char t13, char t14, char t15) {
  return _mm256_broadcastsi128_si256(
      _mm_setr_epi8(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15));
}

VELLIPER_AVX2 inline __m256i HighNibbles(__m256i bytes) {
  return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The faults of the 32 bytes `bytes` given the 32 before them: zero if none.
VELLIPER_AVX2 inline __m256i Faults(__m256i bytes, __m256i previous) {
  // The last half of `previous` and the first of `bytes`, for the bytes
  // one to three before each.
  const __m256i joined = _mm256_permute2x128_si256(previous, bytes, 0x21);
  const __m256i before1 = _mm256_alignr_epi8(bytes, joined, 15);
  const __m256i first_high = _mm256_shuffle_epi8(
      Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
            kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
            kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
            kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
      HighNibbles(before1));
  constexpr char kLarge = kCarry | kTooLarge | kTooLarge1000;
  const __m256i first_low = _mm256_shuffle_epi8(
      Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
            kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
            kLarge | kSurrogate, kLarge, kLarge),
      _mm256_and_si256(before1, _mm256_set1_epi8(0x0F)));
  constexpr char kContinuation = kTooLong | kOverlong2 | kTwoContinuations;
  const __m256i second_high = _mm256_shuffle_epi8(
      Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
            kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4,
            kContinuation | kOverlong3 | kTooLarge, kContinuation | kSurrogate | kTooLarge,
            kContinuation | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort),
      HighNibbles(bytes));
  const __m256i pairs = _mm256_and_si256(_mm256_and_si256(first_high, first_low), second_high);
  // A lead of three or four bytes two or three back: this byte must continue.
  const __m256i third =
      _mm256_subs_epu8(_mm256_alignr_epi8(bytes, joined, 14), _mm256_set1_epi8(0xE0 - 0x80));
  const __m256i fourth =
      _mm256_subs_epu8(_mm256_alignr_epi8(bytes, joined, 13), _mm256_set1_epi8(0xF0 - 0x80));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must_continue, pairs);
}

VELLIPER_AVX2 std::size_t CheckedBytes(const unsigned char* data, std::size_t from,
                                       std::size_t size) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i previous = zero;  // `from` starts a character: as if ASCII came before
  bool previous_ascii = true;
  std::size_t i = from;
  for (; i + 64 <= size; i += 64) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    // A NUL is a fault too.
    __m256i faults = _mm256_cmpeq_epi8(_mm256_min_epu8(b0, b1), zero);
    const bool ascii = _mm256_movemask_epi8(_mm256_or_si256(b0, b1)) == 0;
    if (!ascii || !previous_ascii) {
      faults = _mm256_or_si256(faults, _mm256_or_si256(Faults(b0, previous), Faults(b1, b0)));
    }
    if (!_mm256_testz_si256(faults, faults)) break;
    previous = b1;
    previous_ascii = ascii;
  }
  // Back to the start of the last character that began before `i`: it may
  // run on into bytes not yet checked.
  std::size_t start = i;
  while (start > from && (data[start - 1] & 0xC0) == 0x80) --start;
  if (start > from && data[start - 1] >= 0xC0) --start;
  return start;
}

#undef VELLIPER_AVX2
#endif

}  // namespace

std::size_t CheckedUtf8Prefix(const unsigned char* data, std::size_t from, std::size_t size) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return CheckedBytes(data, from, size);
#endif
  (void)data;
  (void)size;
  return from;
}

}  // namespace velliper
