#include "text/utf8.h"

#include "text/utf8_simd.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

// Position of the first byte in [from, size) that is NUL or not ASCII, or size.
std::size_t SkipPlainAscii(const unsigned char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__x86_64__)
  // A NUL compares to all ones, which has the high bit of a byte beyond ASCII.
  const __m128i zero = _mm_setzero_si128();
  auto marked = [&](std::size_t at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    return _mm_or_si128(v, _mm_cmpeq_epi8(v, zero));
  };
  for (; i + 64 <= size; i += 64) {
    __m128i any = _mm_or_si128(_mm_or_si128(marked(i), marked(i + 16)),
                               _mm_or_si128(marked(i + 32), marked(i + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 16 <= size; i += 16) {
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(marked(i)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < size && data[i] != 0 && data[i] < 0x80) ++i;
  return i;
}

}  // namespace

std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t left) {
  unsigned char b = p[0];
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!IsContinuationByte(static_cast<char>(p[k]))) return 0;
  }
  return length;
}

std::size_t NextUtf8Fault(std::string_view text, std::size_t from) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  return NextUtf8FaultByCharacter(text, CheckedUtf8Prefix(data, from, text.size()));
}

std::size_t NextUtf8FaultByCharacter(std::string_view text, std::size_t from) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = from;
  for (;;) {
    i = SkipPlainAscii(data, i, size);
    if (i == size || data[i] == 0) return i;
    // A run beyond ASCII, one character after another, with its spaces.
    do {
      const unsigned char b = data[i];
      std::size_t length;
      if (b == ' ') {
        length = 1;
      } else if (b >= 0xC2 && b <= 0xDF && i + 1 < size &&
                 IsContinuationByte(static_cast<char>(data[i + 1]))) {
        length = 2;  // the common forms, whose second byte takes any value
      } else if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < size &&
                 IsContinuationByte(static_cast<char>(data[i + 1])) &&
                 IsContinuationByte(static_cast<char>(data[i + 2]))) {
        length = 3;
      } else {
        length = Utf8SequenceLength(data + i, size - i);
        if (length == 0) return i;
      }
      i += length;
    } while (i < size && (data[i] >= 0x80 || data[i] == ' '));
  }
}

std::string MakeValidUtf8(std::string text) {
  std::size_t fault = NextUtf8Fault(text, 0);
  if (fault == text.size()) return text;
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t run = 0;  // start of the bytes that pass unchanged
  while (fault != text.size()) {
    out.append(text, run, fault - run);
    out += "\xEF\xBF\xBD";
    run = fault + 1;
    fault = NextUtf8Fault(text, run);
  }
  out.append(text, run, std::string::npos);
  return out;
}

std::string Latin1Text(std::string_view utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); i += Utf8Length(utf8[i])) {
    const char32_t c = Utf8Length(utf8[i]) <= utf8.size() - i ? DecodeUtf8At(utf8.data() + i) : '?';
    latin1 += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return latin1;
}

}  // namespace velliper
