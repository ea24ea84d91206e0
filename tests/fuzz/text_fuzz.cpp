// Decoding and line breaks on any bytes: never a crash, valid UTF-8 out, no
// character lost.
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "extract/line_breaks.h"
#include "extract/text_decoding.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Characters of the UTF-8 rule: a well-formed sequence is one, any other byte is one.
std::size_t Units(std::string_view bytes) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < bytes.size(); ++units) {
    // The two error values and NUL advance one byte, so the loop always ends. E2 82 AC is one
    // unit, while E2 82 at the end of the input is two.
    gunichar c = g_utf8_get_char_validated(bytes.data() + i, static_cast<gssize>(bytes.size() - i));
    i += (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0)
             ? 1
             : static_cast<std::size_t>(g_utf8_next_char(bytes.data() + i) - (bytes.data() + i));
  }
  return units;
}

std::string WithoutBreaks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace

// The first byte picks the set, 13 % 11 = 2 giving Shift_JIS, and the rest is the input of two
// separate checks: decoding, then line breaks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kSets[] = {"UTF-8",          "windows-1250", "Shift_JIS", "ISO-2022-JP",
                                      "UTF-16LE",       "x-unknown",    "",          "macintosh",
                                      "x-user-defined", "replacement",  "gb18030"};
  if (size == 0) return 0;
  const char* set = kSets[data[0] % std::size(kSets)];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string text = velliper::DecodeText(std::string(bytes), set);
  Check(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
  Check(text.find('\0') == std::string::npos);
  // Only these two sets are held to the UTF-8 count; in others the number of characters follows
  // different rules. For x-unknown a byte-order mark still counts as a character.
  if (std::string_view(set) == "UTF-8" || std::string_view(set) == "x-unknown") {
    // A UTF-8 byte-order mark is taken away.
    std::string_view counted = bytes;
    if (std::string_view(set) == "UTF-8" && counted.substr(0, 3) == "\xEF\xBB\xBF") {
      counted.remove_prefix(3);
    }
    Check(static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size()))) ==
          Units(counted));
  }

  std::string uniform = velliper::UniformLineBreaks(std::string(bytes));
  // With line ends removed from both sides, whatever else was lost, added or moved shows up.
  Check(WithoutBreaks(uniform) == WithoutBreaks(bytes));
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A CR before an LF is passed over, and the pair counts once, at its LF. "a\r\nb\rc\n\r" has
    // four breaks: the pair, the lone CR, the LF and the final CR.
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      ++breaks;
    }
  }
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < uniform.size(); ++i) {
    if (uniform[i] == '\r') {
      // Together with the LF check below, this leaves CR LF as the only line end in the output.
      Check(i + 1 < uniform.size() && uniform[i + 1] == '\n');
      ++pairs;
    } else if (uniform[i] == '\n') {
      Check(i > 0 && uniform[i - 1] == '\r');
    }
  }
  // Equal counts mean that no break was dropped, doubled or merged with its neighbour.
  Check(pairs == breaks);
  return 0;
}
