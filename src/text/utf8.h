#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velliper {

// A byte that continues a UTF-8 character rather than starting one.
constexpr bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Bytes of the character that starts with `lead`, in valid UTF-8.
constexpr std::size_t Utf8Length(char lead) {
  auto b = static_cast<unsigned char>(lead);
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// The code point of the character at `p`, in valid UTF-8.
constexpr char32_t DecodeUtf8At(const char* p) {
  auto b = [p](int k) { return static_cast<char32_t>(static_cast<unsigned char>(p[k])); };
  switch (Utf8Length(p[0])) {
    case 1:
      return b(0);
    case 2:
      return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default:
      return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
}

// Appends the UTF-8 of a code point.
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence of two to four bytes at `p`, of
// which `left` bytes are there, or 0 if there is none.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t left);

// Position of the first byte at or after `from` that is NUL or no part of a
// well-formed UTF-8 sequence, or text.size().
std::size_t NextUtf8Fault(std::string_view text, std::size_t from);

// The same, one character after another: the reference for the check of
// many bytes at a time that NextUtf8Fault makes first.
std::size_t NextUtf8FaultByCharacter(std::string_view text, std::size_t from);

// The text with every NUL and every byte that is no part of a well-formed
// sequence made U+FFFD. Valid text comes back in the buffer it came in.
std::string MakeValidUtf8(std::string text);

// Valid UTF-8 in ISO Latin-1, as X11's STRING holds text: a character above
// U+00FF becomes '?'.
std::string Latin1Text(std::string_view utf8);

}  // namespace velliper
