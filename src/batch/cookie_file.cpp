/*
 * Turns the text of a cookies.txt into cookies and back. Reading takes a line at a time, splits it
 * at tabs and checks its fields before a cookie is added, so the first bad line ends the read.
 * Writing puts out the same seven fields in the same order.
 */
#include "batch/cookie_file.h"

#include <charconv>
#include <optional>

namespace velliper {
namespace {

constexpr std::string_view kHttpOnly = "#HttpOnly_";

// A tab at the end of the line gives an empty last field, so a cookie with an empty value still
// has seven.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

std::optional<bool> Flag(std::string_view text) {
  if (text == "TRUE") return true;
  if (text == "FALSE") return false;
  return std::nullopt;
}

}  // namespace

bool ParseCookieFile(std::string_view text, std::vector<Cookie>& cookies, std::string& error) {
  cookies.clear();
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a last newline `end` is npos, and npos + 1 would wrap to 0 and remove nothing, so
    // the loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Cookie cookie;
    // Tested before the '#' of a comment, which this prefix also begins with.
    if (line.starts_with(kHttpOnly)) {
      cookie.http_only = true;
      line.remove_prefix(kHttpOnly.size());
    } else if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::vector<std::string_view> fields = Fields(line);
    const std::optional<bool> subdomains = fields.size() == 7 ? Flag(fields[1]) : std::nullopt;
    const std::optional<bool> secure = fields.size() == 7 ? Flag(fields[3]) : std::nullopt;
    std::int64_t expires = 0;
    const bool dated =
        fields.size() == 7 &&
        std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expires).ec ==
            std::errc() &&
        expires >= 0;
    // On failure `cookies` keeps those of the lines before this one.
    if (!subdomains || !secure || !dated || fields[0].empty() || fields[5].empty()) {
      error = "line " + std::to_string(number) + " is no cookie";
      return false;
    }
    std::string_view domain = fields[0];
    // The dot is not stored: the second field alone sets `subdomains`, from which CookieFileText
    // writes the dot again.
    if (domain[0] == '.') domain.remove_prefix(1);
    cookie.domain = domain;
    cookie.subdomains = *subdomains;
    cookie.path = fields[2].empty() ? "/" : std::string(fields[2]);
    cookie.secure = *secure;
    cookie.expires = expires;
    cookie.name = fields[5];
    cookie.value = fields[6];
    cookies.push_back(std::move(cookie));
  }
  return true;
}

std::string CookieFileText(const std::vector<Cookie>& cookies) {
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const Cookie& cookie : cookies) {
    if (cookie.http_only) text += kHttpOnly;
    text += (cookie.subdomains ? "." : "") + cookie.domain + '\t' +
            (cookie.subdomains ? "TRUE" : "FALSE") + '\t' + cookie.path + '\t' +
            (cookie.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(cookie.expires) + '\t' +
            cookie.name + '\t' + cookie.value + '\n';
  }
  return text;
}

}  // namespace velliper
