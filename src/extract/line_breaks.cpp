#include "extract/line_breaks.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

// Position of the first CR or LF in [from, size), or size.
std::size_t FindBreak(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__x86_64__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\r' || data[i] == '\n') return i;
  }
  return size;
}

// Position of the first lone CR or lone LF in [0, size), or size.
std::size_t FindLoneBreak(const char* data, std::size_t size) {
  for (std::size_t at = FindBreak(data, 0, size); at != size; at = FindBreak(data, at + 2, size)) {
    if (data[at] == '\n' || at + 1 == size || data[at + 1] != '\n') return at;
  }
  return size;
}

}  // namespace

std::string UniformLineBreaks(std::string text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t from = FindLoneBreak(data, size);
  if (from == size) return text;

  std::string out;
  // Room for a doubled break now and then without growing.
  out.reserve(size + size / 16 + 16);
  out.append(data, from);
  while (from < size) {
    std::size_t at = FindBreak(data, from, size);
    out.append(data + from, at - from);
    if (at == size) break;
    out.push_back('\r');
    out.push_back('\n');
    // CR LF is one break; a lone CR or LF is one too.
    from = at + (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1);
  }
  return out;
}

}  // namespace velliper
