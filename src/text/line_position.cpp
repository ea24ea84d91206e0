/*
 * Turns a typed line and column into a byte offset in two steps. ParseLinePosition gives numbers
 * from 1 or refuses the input whole. OffsetOfPosition then walks the text from its start, by lines
 * and then by characters, and stops at the end, so numbers that are too large do no harm.
 */
#include "text/line_position.h"

#include <charconv>
#include <cstring>

#include "text/utf8.h"

namespace velliper {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number of one or more digits, from 1.
std::optional<std::size_t> Number(std::string_view s) {
  s = Trimmed(s);
  std::size_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A sign, an overflow, a 0 or anything left after the digits is refused; "12:" fails for its
  // empty column.
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || value == 0) {
    return std::nullopt;
  }
  return value;
}

// Where the line that starts at `at` ends, before its break.
std::size_t LineEnd(std::string_view text, std::size_t at) {
  const char* data = text.data();
  const void* lf = std::memchr(data + at, '\n', text.size() - at);
  const std::size_t stop =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : text.size();
  // Searched only up to the LF, so that a text without CRs is not read to its end for each line.
  const void* cr = std::memchr(data + at, '\r', stop - at);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : stop;
}

}  // namespace

std::optional<LinePosition> ParseLinePosition(std::string_view typed) {
  const std::size_t colon = typed.find(':');
  std::optional<std::size_t> line = Number(typed.substr(0, colon));
  if (!line) return std::nullopt;
  if (colon == std::string_view::npos) return LinePosition{*line, 1};
  std::optional<std::size_t> column = Number(typed.substr(colon + 1));
  if (!column) return std::nullopt;
  return LinePosition{*line, *column};
}

std::size_t OffsetOfPosition(std::string_view text, LinePosition position) {
  std::size_t begin = 0;
  std::size_t end = LineEnd(text, 0);
  for (std::size_t line = 1; line < position.line && end < text.size(); ++line) {
    begin = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    end = LineEnd(text, begin);
  }
  std::size_t at = begin;
  for (std::size_t column = 1; column < position.column && at < end; ++column) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
    // At least one byte, so that the loop moves on even if the length comes back as 0.
    at += *p < 0x80 ? 1 : std::max<std::size_t>(1, Utf8SequenceLength(p, end - at));
  }
  return at;
}

}  // namespace velliper
