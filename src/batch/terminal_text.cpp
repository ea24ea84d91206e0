/*
 * Copies text while replacing control characters and malformed bytes with visible escapes, one
 * character at a time. A backslash already in the text is kept as it is, so the result can't be
 * turned back unambiguously.
 */
#include "batch/terminal_text.h"

#include <glib.h>

#include <cstdio>

namespace velliper {

std::string ShownOnTerminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  char escape[8];
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
      ++i;
      continue;
    }
    if (byte < 0x80) {
      shown += text[i++];
      continue;
    }
    // Gives -1 for malformed and -2 for cut-off sequences. Just the first byte is then escaped,
    // and decoding resumes at the next, so a valid character after a stray byte survives.
    const gunichar c =
        g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
      ++i;
      continue;
    }
    const std::size_t length = static_cast<unsigned char>(g_utf8_skip[byte]);
    // C1 controls are well-formed UTF-8 of two bytes, so they pass the validation above and need
    // their own test.
    if (c >= 0x80 && c <= 0x9f) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      shown += escape;
    } else {
      shown.append(text.data() + i, length);
    }
    i += length;
  }
  return shown;
}

}  // namespace velliper
