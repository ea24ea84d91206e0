#include "extract/text_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/utf8.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Position of the first byte in [from, size) that is NUL or not ASCII, or size.
std::size_t SkipPlainAscii(const unsigned char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < size && data[i] != 0 && data[i] < 0x80) ++i;
  return i;
}

// Length of the well-formed UTF-8 sequence at p (2 to 4), or 0 if there is none.
std::size_t SequenceLength(const unsigned char* p, std::size_t left) {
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

void AppendLatin1(std::string& out, unsigned char b) {
  out += static_cast<char>(0xC0 | (b >> 6));
  out += static_cast<char>(0x80 | (b & 0x3F));
}

class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Position of the first byte in [from, size) that is NUL or no part of a
// well-formed UTF-8 sequence, or size.
std::size_t NextFault(const unsigned char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
  for (;;) {
    i = SkipPlainAscii(data, i, size);
    if (i == size || data[i] == 0) return i;
    std::size_t length = SequenceLength(data + i, size - i);
    if (length == 0) return i;
    i += length;
  }
}

}  // namespace

std::string DecodeUtf8(std::string bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t fault = NextFault(data, 0, size);
  if (fault == size) return bytes;

  std::string out;
  out.reserve(size + 16);
  std::size_t run = 0;  // start of the bytes that pass unchanged
  while (fault != size) {
    out.append(bytes.data() + run, fault - run);
    if (data[fault] == 0) {
      out += kReplacement;
    } else {
      AppendLatin1(out, data[fault]);
    }
    run = fault + 1;
    fault = NextFault(data, run, size);
  }
  out.append(bytes.data() + run, size - run);
  return out;
}

std::string DecodeText(std::string bytes, std::string_view character_set) {
  std::string set = AsciiLower(character_set);
  if (set.empty() || set == "utf-8" || set == "utf8") return DecodeUtf8(std::move(bytes));
  Converter converter(set);
  if (!converter.ok()) return DecodeUtf8(std::move(bytes));

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  char chunk[64 * 1024];
  char* in = bytes.data();
  std::size_t in_left = bytes.size();
  bool flushing = false;
  for (;;) {
    char* dest = chunk;
    std::size_t dest_left = sizeof chunk;
    // The last call, without input, ends a state-dependent encoding's shift.
    std::size_t rc = flushing ? iconv(converter.get(), nullptr, nullptr, &dest, &dest_left)
                              : iconv(converter.get(), &in, &in_left, &dest, &dest_left);
    int error = errno;
    out.append(chunk, sizeof chunk - dest_left);
    if (rc == static_cast<std::size_t>(-1) && error == E2BIG) continue;
    if (flushing) break;
    if (rc != static_cast<std::size_t>(-1)) {
      flushing = true;
      continue;
    }
    // A byte of no character of the set: taken as Latin-1, and on after it.
    AppendLatin1(out, static_cast<unsigned char>(*in));
    ++in;
    --in_left;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // The converted text is UTF-8; this pass turns its NULs into U+FFFD.
  return DecodeUtf8(std::move(out));
}

}  // namespace velliper
