#include "extract/text_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace velliper {
namespace {

TEST(DecodeText, ConvertsFromTheCharacterSetWithLatin1Fallback) {
  struct Case {
    std::string bytes;
    const char* set;
    std::string text;
  } cases[] = {
      {"plain", "UTF-8", "plain"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "UTF-8",
       "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Odd bytes in UTF-8 become their Latin-1 characters; the rest is kept.
      {"a\xE9z", "UTF-8", "a\xC3\xA9z"},
      {"\xC3", "utf-8", "\xC3\x83"},                                      // cut sequence at the end
      {"\xC0\xAF", "UTF-8", "\xC3\x80\xC2\xAF"},                          // overlong
      {"\xED\xA0\x80", "UTF-8", "\xC3\xAD\xC2\xA0\xC2\x80"},              // surrogate
      {"\xF4\x90\x80\x80", "UTF-8", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
      {std::string("a\0b", 3), "UTF-8",
       "a\xEF\xBF\xBD"
       "b"},
      // The document's own set.
      {"\x9A\x9D\xE8", "windows-1250", "\xC5\xA1\xC5\xA5\xC4\x8D"},  // š ť č
      {"\xB9\xBB", "ISO-8859-2", "\xC5\xA1\xC5\xA5"},
      {"caf\xE9", "windows-1252", "caf\xC3\xA9"},
      {"\x82\xA0", "Shift_JIS", "\xE3\x81\x82"},  // あ
      // The engine's tables, not iconv's of the same name.
      {"C:\\dir ~", "Shift_JIS", "C:\\dir ~"},
      {"\xA6\xA8", "ISO-8859-8-I", "\xC2\xA6\xC2\xA8"},
      {"\x80\xFF", "x-mac-cyrillic", "\xD0\x90\xE2\x82\xAC"},  // А €
      {"\xCA", "windows-1255", "\xD6\xBA"},
      {"\xB0\xA1", "EUC-KR", "\xEA\xB0\x80"},  // 가
      // Sets defined by hand, and byte-order marks taken away.
      {"a\x80\xFF", "x-user-defined", "a\xEF\x9E\x80\xEF\x9F\xBF"},
      {"any bytes", "replacement", "\xEF\xBF\xBD"},
      {"", "replacement", ""},
      {"\xEF\xBB\xBFmarked", "UTF-8", "marked"},
      {std::string("\xFF\xFEh\0", 4), "UTF-16LE", "h"},
      {std::string("\xFE\xFF\0h", 4), "UTF-16BE", "h"},
      {std::string("x\0y", 3), "windows-1250", "x\xEF\xBF\xBDy"},
      // A byte the set lacks: Latin-1 for it, and the text after it stays.
      {"a\x81"
       "b\x9A",
       "windows-1250",
       "a\xC2\x81"
       "b\xC5\xA1"},
      // The engine's characters where the system's tables have other ones
      // or none (checked against the engine itself by the encoding test).
      {"\x1B$B\x2D\x21\x21\x41\x1B(B", "ISO-2022-JP", "\xE2\x91\xA0\xEF\xBD\x9E"},  // ①～
      {"\x1B(I\x31\x1B(B1", "ISO-2022-JP",
       "\xEF\xBD\xB1"
       "1"},                                                      // ｱ, then ASCII
      {"\x1B(J\x5C\x7E", "ISO-2022-JP", "\xC2\xA5\xE2\x80\xBE"},  // ¥‾
      {"\xF9\xA1", "EUC-JP", "\xE7\xBA\x8A"},                     // 纊, of the IBM extensions
      {"\x8E\x69", "Big5", "\xE7\xAE\xB8"},                       // 箸
      {"\x88\x62", "Big5", "\xC3\x8A\xCC\x84"},                   // Ê̄
      {"\x80\xA3\xA0", "gb18030", "\xE2\x82\xAC\xE3\x80\x80"},    // €, U+3000
      {"\xFE\x51", "gb18030", "\xEE\xA0\x96"},                    // U+E816
      {"\x82\x35\x90\x37", "gb18030", "\xE9\xBE\xB4"},            // U+9FB4
      // A byte the current mode lacks: an ASCII byte stays one character,
      // another its Latin-1 one.
      {"\x1B$B\x7F\x1B(B", "ISO-2022-JP", "\x7F"},
      {"\x1B$B\x21\n\x1B(B", "ISO-2022-JP", "!\n"},
      {"\x81\x20\xA0", "Shift_JIS", "\xC2\x81 \xC2\xA0"},
      // A lone surrogate is one U+FFFD, and what follows it stays; so does
      // an odd last byte.
      {std::string("a\0\x00\xD8"
                   "b\0",
                   6),
       "UTF-16LE",
       "a\xEF\xBF\xBD"
       "b"},
      {std::string("\xDC\x00\0b\0", 5), "UTF-16BE",
       "\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      // An unknown set: the UTF-8 rule.
      {"\xC3\xA9\xE9", "x-no-such-set", "\xC3\xA9\xC3\xA9"},
      {"\xC3\xA9", "", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes, c.set), c.text) << c.set << ": " << c.bytes;
  }
}

TEST(DecodeText, GivesCleanUtf8BackInItsOwnBuffer) {
  std::string bytes(100000, 'x');
  bytes += "\xC3\xA9";
  const char* buffer = bytes.data();
  std::string text = DecodeText(std::move(bytes), "UTF-8");
  EXPECT_EQ(text.size(), 100002u);
  EXPECT_EQ(text.data(), buffer);
}

TEST(DecodeText, KeepsEveryCharacterOfALongMixedText) {
  std::string bytes;
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    bytes += "line \xC3\xA9 \xFF\n";
    text += "line \xC3\xA9 \xC3\xBF\n";
  }
  EXPECT_EQ(DecodeText(bytes, "UTF-8"), text);
}

}  // namespace
}  // namespace velliper
