#pragma once

#include <string>
#include <string_view>

namespace velliper {

// What markup, character set names and the formats --dump reads (lists,
// robots.txt, sitemaps, cgroup files, HTTP names) trim and compare: ASCII
// blanks and ASCII case; nothing of them depends on the locale.

// `text` without the blanks (space, tab, CR, LF, FF, VT) at its two ends.
inline std::string_view TrimmedBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

// `text` with A to Z made a to z.
inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace velliper
