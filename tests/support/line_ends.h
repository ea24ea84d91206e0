#pragma once

#include <string>
#include <string_view>

namespace velliper::test {

// A page's bytes with every line end (CR LF, CR, LF) a CR LF, and one at the
// end: what a saved source holds in a set whose line ends are those bytes.
inline std::string WithCrLf(std::string_view page) {
  std::string out;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\r' || page[i] == '\n') {
      if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += page[i];
    }
  }
  if (!out.empty() && (out.size() < 2 || out.substr(out.size() - 2) != "\r\n")) out += "\r\n";
  return out;
}

}  // namespace velliper::test
