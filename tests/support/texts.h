#pragma once

#include <cstddef>
#include <string>

namespace velliper::test {

// Lines of markup and text with characters beyond ASCII, `size` bytes or a
// little more: a large pane text for copying and finding.
inline std::string MixedText(std::size_t size) {
  std::string text;
  text.reserve(size + 64);
  for (std::size_t line = 0; text.size() < size; ++line) {
    text +=
        "<p class=\"x\">line " + std::to_string(line) + " gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD</p>\r\n";
  }
  return text;
}

}  // namespace velliper::test
