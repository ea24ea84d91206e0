/*
 * Moves and selects by scanning bytes outward from an offset, without decoding. Characters are
 * found by stepping over continuation bytes, words by comparing the kinds of neighbouring bytes,
 * and lines by searching for CR and LF. No state is kept between calls.
 */
#include "text/text_motion.h"

#include <algorithm>
#include <cstring>

#include "text/text_rows.h"
#include "text/utf8.h"

namespace velliper {
namespace {

enum class Kind { kWord, kBlank, kBreak, kOther };

Kind KindOf(char byte) {
  auto b = static_cast<unsigned char>(byte);
  // Setting bit 0x20 folds capitals onto small letters: 'A', 0x41, becomes 0x61, while '[' becomes
  // 0x7B, past 'z'. Each byte of a character beyond ASCII is a word byte, so runs take such
  // characters whole.
  if (b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z')) {
    return Kind::kWord;
  }
  if (b == ' ' || b == '\t') return Kind::kBlank;
  if (b == '\r' || b == '\n') return Kind::kBreak;
  return Kind::kOther;
}

}  // namespace

std::size_t NextCharacter(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  if (text[offset] == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n') {
    return offset + 2;
  }
  ++offset;
  while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
  return offset;
}

std::size_t PreviousCharacter(std::string_view text, std::size_t offset) {
  if (offset == 0) return 0;
  offset = std::min(offset, text.size());
  if (offset >= 2 && text[offset - 1] == '\n' && text[offset - 2] == '\r') return offset - 2;
  --offset;
  while (offset > 0 && IsContinuationByte(text[offset])) --offset;
  return offset;
}

// Skips what is no word, line breaks included, then the word itself: in "ab  cd", 2 gives 6.
std::size_t NextWordEnd(std::string_view text, std::size_t offset) {
  while (offset < text.size() && KindOf(text[offset]) != Kind::kWord) ++offset;
  while (offset < text.size() && KindOf(text[offset]) == Kind::kWord) ++offset;
  return offset;
}

std::size_t PreviousWordStart(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset > 0 && KindOf(text[offset - 1]) != Kind::kWord) --offset;
  while (offset > 0 && KindOf(text[offset - 1]) == Kind::kWord) --offset;
  // Never inside a character: a word's first byte starts one.
  while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
  return offset;
}

TextRange WordAt(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return {text.size(), text.size()};
  while (offset > 0 && IsContinuationByte(text[offset])) --offset;
  Kind kind = KindOf(text[offset]);
  // Tested before the runs below, which would take neighbouring breaks together.
  if (kind == Kind::kBreak) return {offset, offset};
  if (kind == Kind::kOther) return {offset, NextCharacter(text, offset)};
  std::size_t begin = offset, end = offset;
  while (begin > 0 && KindOf(text[begin - 1]) == kind) --begin;
  while (end < text.size() && KindOf(text[end]) == kind) ++end;
  return {begin, end};
}

TextRange LineAt(std::string_view text, std::size_t offset) {
  // A line may be many megabytes long: each break is looked for with the
  // library's search, the CR only as far as the nearest LF.
  offset = std::min(offset, text.size());
  // An empty view may hold a null pointer, which memchr must not get even for zero bytes.
  if (text.empty()) return {0, 0};
  const char* data = text.data();
  auto at = [data](const void* found) {
    return static_cast<std::size_t>(static_cast<const char*>(found) - data);
  };
  std::size_t begin = 0, end = text.size();
  // Only bytes before the offset are searched, so a break at the offset ends this line instead of
  // starting the next.
  if (const void* lf = memrchr(data, '\n', offset)) begin = at(lf) + 1;
  if (const void* cr = memrchr(data + begin, '\r', offset - begin)) begin = at(cr) + 1;
  if (const void* lf = std::memchr(data + offset, '\n', end - offset)) end = at(lf);
  // In "ab\r\ncd" from 1, the LF gives 3, then the CR before it brings the end down to 2.
  if (const void* cr = std::memchr(data + offset, '\r', end - offset)) end = at(cr);
  return {begin, end};
}

}  // namespace velliper
