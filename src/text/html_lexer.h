#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velliper {

// What each byte of a page's markup is, for the pane's colours.
enum class HtmlToken : std::uint8_t {
  kText,
  kTag,  // a tag's signs and its name
  kAttributeName,
  kAttributeValue,
  kComment,
  kDoctype,
  kReference,   // &amp; and the like
  kCodeString,  // strings, comments and numbers inside <script> and <style>
  kCodeComment,
  kCodeNumber,
  kCodeKeyword,   // a script's keywords, a style sheet's at-rules
  kCodeProperty,  // a style sheet's property names, in <style> and style=""
};
inline constexpr std::size_t kHtmlTokens = 12;

// Where the lexer is between two bytes: small, so that it can be kept at
// fixed points of a large text and lexing can start again from any of them.
struct HtmlLexState {
  std::uint8_t mode = 0;
  std::uint8_t raw = 0;    // the element whose text is taken raw: script, style, ...
  std::uint8_t quote = 0;  // the quote an attribute value or a string is in
  bool end_tag = false;    // the tag being read is an end tag
  bool style = false;      // the attribute value being read is style=""
  bool operator==(const HtmlLexState&) const = default;
};

// One run of bytes of one kind.
struct HtmlSpan {
  std::size_t begin;
  std::size_t end;
  HtmlToken token;
};

// A place of the text and the lexer's state there.
struct HtmlLexPoint {
  std::size_t at = 0;
  HtmlLexState state;
};

// Lexes `text` from `from` up to `to`, as an HTML tokenizer reads it:
// comments end at --> or --!>, the text of <script> and <style> ends at
// their end tag even inside a string of the script, a < that starts no tag
// is text. Appends the spans that are not text (when `spans` is given) and
// returns where it stopped: at `to`, or a little past it where a token that
// began before it runs on.
HtmlLexPoint LexHtml(std::string_view text, HtmlLexPoint from, std::size_t to,
                     std::vector<HtmlSpan>* spans);

}  // namespace velliper
