/*
 * Finds the href or src value that a given byte of markup lies in, and turns the raw value into an
 * address. LinkAt runs the lexer up to just past that byte, joins the pieces it gives, and looks
 * backward from the value for its attribute name. The value's end is then searched for in the
 * markup itself, and DecodeReferences resolves the character references in what lies between.
 */
#include "text/link_at.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/ascii.h"
#include "text/utf8.h"

namespace velliper {
namespace {

// The spans of one token that the lexer gives in pieces, as one.
std::vector<HtmlSpan> Merged(const std::vector<HtmlSpan>& spans) {
  // Pieces join only when they touch and share a token: [5, 8) and [8, 12) of one kind become [5,
  // 12). LinkAt needs this, as it reads the quote from the first byte of the whole value.
  std::vector<HtmlSpan> merged;
  for (const HtmlSpan& span : spans) {
    if (!merged.empty() && merged.back().token == span.token && merged.back().end == span.begin) {
      merged.back().end = span.end;
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

bool NamesALink(std::string_view name) {
  const std::string lower = AsciiLower(name);
  return lower == "href" || lower == "src";
}

}  // namespace

// One pass, and decoded output is not read again: &amp;lt; gives &lt; and not a bare <.
std::string DecodeReferences(std::string_view value) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '&') {
      out += value[i];
      continue;
    }
    const std::string_view rest = value.substr(i + 1);
    bool done = false;
    for (const auto& [name, character] : kNamed) {
      if (rest.substr(0, name.size()) == name) {
        out += character;
        i += name.size();
        done = true;
        break;
      }
    }
    if (!done && !rest.empty() && rest[0] == '#') {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      std::size_t at = hex ? 2 : 1;
      std::uint32_t code = 0;
      const std::size_t digits_at = at;
      // Eight digits at most keep `code` within 32 bits, even for hex FFFFFFFF.
      while (at < rest.size() && at - digits_at < 8) {
        const char c = rest[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        ++at;
      }
      // Zero, surrogates and codes past U+10FFFF are refused, so the reference stays as typed.
      if (at > digits_at && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        AppendUtf8(out, static_cast<char32_t>(code));
        // `at` counts from after the &, so this lands on the reference's last byte and the loop's
        // ++i steps past it. For &#65; `at` is 3, and the semicolon makes it 4.
        i += at + (at < rest.size() && rest[at] == ';' ? 1 : 0);
        done = true;
      }
    }
    if (!done) out += '&';
  }
  return out;
}

std::optional<LinkValue> LinkAt(std::string_view markup, HtmlLexPoint from, std::size_t offset) {
  if (offset >= markup.size() || from.at > offset) return std::nullopt;
  // Far before it, the lexer's state is found first without its spans.
  constexpr std::size_t kNear = std::size_t{64} << 10;
  while (offset - from.at > kNear) from = LexHtml(markup, from, offset - kNear / 2, nullptr);
  std::vector<HtmlSpan> spans;
  // One past `offset`, so that the byte asked for is itself lexed.
  LexHtml(markup, from, offset + 1, &spans);
  spans = Merged(spans);
  const auto value = std::find_if(spans.begin(), spans.end(), [offset](const HtmlSpan& span) {
    return span.token == HtmlToken::kAttributeValue && span.begin <= offset && offset < span.end;
  });
  if (value == spans.end()) return std::nullopt;
  // The value's own name: the last name before it, with no value between.
  auto name = std::find_if(std::make_reverse_iterator(value), spans.rend(), [](const HtmlSpan& s) {
    return s.token == HtmlToken::kAttributeName || s.token == HtmlToken::kAttributeValue;
  });
  if (name == spans.rend() || name->token != HtmlToken::kAttributeName ||
      !NamesALink(markup.substr(name->begin, name->end - name->begin))) {
    return std::nullopt;
  }
  // The lexer stopped inside the value: it ends at its quote, or at the
  // first space or > of one without quotes.
  std::size_t begin = value->begin;
  std::size_t end = 0;
  const char quote = markup[begin];
  if (quote == '"' || quote == '\'') {
    ++begin;
    // With `offset` on the opening quote, the search starts after it, or that quote would be taken
    // for the closing one.
    end = std::min(markup.find(quote, std::max(begin, offset)), markup.size());
  } else {
    end = std::min(markup.find_first_of(" \t\n\r\f>", offset), markup.size());
  }
  return LinkValue{begin, end, DecodeReferences(markup.substr(begin, end - begin))};
}

}  // namespace velliper
