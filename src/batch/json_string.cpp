#include "batch/json_string.h"

#include <nlohmann/json.hpp>

#include <array>

#include "text/utf8.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

// What the library writes for each byte that is escaped; empty for the rest.
const std::array<std::string, 256>& Escapes() {
  static const std::array<std::string, 256> escapes = [] {
    std::array<std::string, 256> table;
    constexpr char kHex[] = "0123456789abcdef";
    for (int c = 0; c < 0x20; ++c) table[c] = std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
    table['\b'] = "\\b";
    table['\t'] = "\\t";
    table['\n'] = "\\n";
    table['\f'] = "\\f";
    table['\r'] = "\\r";
    table['"'] = "\\\"";
    table['\\'] = "\\\\";
    return table;
  }();
  return escapes;
}

// The first byte at or after `from` that is escaped, or text.size().
std::size_t NextEscaped(std::string_view text, std::size_t from) {
  const char* d = text.data();
  std::size_t i = from;
#if defined(__x86_64__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  // Signed, the bytes beyond ASCII are below zero: controls are 0 to 31.
  const __m128i below_zero = _mm_set1_epi8(-1), space = _mm_set1_epi8(' ');
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(v, below_zero), _mm_cmplt_epi8(v, space));
    const __m128i hit =
        _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  const auto& escapes = Escapes();
  while (i < text.size() && escapes[static_cast<unsigned char>(d[i])].empty()) ++i;
  return i;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  if (NextUtf8Fault(text, 0) < text.size()) {
    // A NUL, or bytes that are no UTF-8: as the library replaces them.
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  const auto& escapes = Escapes();
  out.reserve(out.size() + text.size() + text.size() / 16 + 2);
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t escaped = NextEscaped(text, at);
    out.append(text.data() + at, escaped - at);
    if (escaped == text.size()) break;
    out += escapes[static_cast<unsigned char>(text[escaped])];
    at = escaped + 1;
  }
  out += '"';
}

}  // namespace velliper
