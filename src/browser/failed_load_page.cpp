/*
 * Builds the page for a failed load as one string of HTML. FailedLoadPage passes the address and
 * the reason through EscapeHtml, while the title goes in as it is.
 */
#include "browser/failed_load_page.h"

namespace velliper {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of a written reference is not escaped again: "a&b" gives
  // "a&amp;b".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FailedLoadPage(std::string_view address, std::string_view reason) {
  return std::string(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"color-scheme\" content=\"light dark\"><title>") +
         kFailedLoadTitle +
         "</title><style>body { font-family: sans-serif; margin: 2em; } "
         "p { overflow-wrap: anywhere; }</style></head><body><h1>" +
         kFailedLoadTitle + "</h1><p><strong>" + EscapeHtml(address) + "</strong></p><p>" +
         EscapeHtml(reason) + "</p></body></html>";
}

}  // namespace velliper
