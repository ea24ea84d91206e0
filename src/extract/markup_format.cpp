#include "extract/markup_format.h"

#include <algorithm>
#include <vector>

namespace velliper {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoid(std::string_view name) {
  return OneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                      "param", "source", "track", "wbr", "keygen", "frame", "basefont", "bgsound"});
}

// Elements whose content is kept as it is: raw text for the parser, or
// white space that shows.
bool KeepsContent(std::string_view name) {
  return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                      "noframes", "noscript", "plaintext", "pre", "listing"});
}

// A start tag of `name` ends an open element of `open` that leaves its end
// tag out, as the HTML parser would.
bool EndsImplied(std::string_view name, std::string_view open) {
  if (open == "p") {
    return OneOf(name, {"address", "article",  "aside",      "blockquote", "details", "div",
                        "dl",      "fieldset", "figcaption", "figure",     "footer",  "form",
                        "h1",      "h2",       "h3",         "h4",         "h5",      "h6",
                        "header",  "hr",       "main",       "menu",       "nav",     "ol",
                        "p",       "pre",      "section",    "table",      "ul"});
  }
  if (open == "li") return name == "li";
  if (open == "dt" || open == "dd") return name == "dt" || name == "dd";
  if (open == "td" || open == "th")
    return OneOf(name, {"td", "th", "tr", "tbody", "thead", "tfoot"});
  if (open == "tr") return OneOf(name, {"tr", "tbody", "thead", "tfoot"});
  if (open == "thead" || open == "tbody") return name == "tbody" || name == "tfoot";
  if (open == "option") return name == "option" || name == "optgroup";
  return false;
}

// The lower-case name of a tag whose name begins at `at`, and where it ends.
std::string NameAt(std::string_view markup, std::size_t& at) {
  std::string name;
  while (at < markup.size() && !IsSpace(markup[at]) && markup[at] != '/' && markup[at] != '>') {
    name += Lower(markup[at++]);
  }
  return name;
}

// Past the '>' that ends the tag at `at`; a quoted value may hold one.
std::size_t TagEnd(std::string_view markup, std::size_t at) {
  char quote = 0;
  char before = 0;  // the last character outside white space
  for (; at < markup.size(); ++at) {
    const char c = markup[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '>') return at + 1;
    if ((c == '"' || c == '\'') && before == '=') quote = c;
    if (!IsSpace(c)) before = c;
  }
  return markup.size();
}

// Whether the end tag of `name` begins at `at`.
bool IsEndTagAt(std::string_view markup, std::size_t at, std::string_view name) {
  if (markup.compare(at, 2, "</") != 0) return false;
  std::size_t end = at + 2;
  for (const char c : name) {
    if (end >= markup.size() || Lower(markup[end]) != c) return false;
    ++end;
  }
  return end == markup.size() || IsSpace(markup[end]) || markup[end] == '>' || markup[end] == '/';
}

// Where the end tag of `name` begins at or after `from`; the markup's end
// where there is none.
std::size_t EndTagOf(std::string_view markup, std::string_view name, std::size_t from) {
  for (std::size_t at = markup.find("</", from); at != std::string_view::npos;
       at = markup.find("</", at + 2)) {
    if (IsEndTagAt(markup, at, name)) return at;
  }
  return markup.size();
}

// Whether `at` begins markup rather than text: a tag, an end tag, a
// comment, a doctype or a processing instruction.
bool StartsMarkup(std::string_view markup, std::size_t at) {
  if (markup[at] != '<' || at + 1 >= markup.size()) return false;
  const char next = markup[at + 1];
  return IsAlpha(next) || next == '!' || next == '?' ||
         (next == '/' && at + 2 < markup.size() && IsAlpha(markup[at + 2]));
}

std::string_view Trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

class Formatter {
 public:
  explicit Formatter(std::string_view markup) : markup_(markup) {
    out_.reserve(markup.size() + markup.size() / 4);
  }

  std::string Run() {
    while (at_ < markup_.size()) {
      if (!StartsMarkup(markup_, at_)) {
        Text();
      } else if (markup_.compare(at_, 4, "<!--") == 0) {
        const std::size_t close = markup_.find("-->", at_ + 4);
        Line(markup_.substr(at_,
                            (close == std::string_view::npos ? markup_.size() : close + 3) - at_));
      } else if (markup_[at_ + 1] == '!' || markup_[at_ + 1] == '?') {
        Line(markup_.substr(at_, TagEnd(markup_, at_ + 2) - at_));
      } else if (markup_[at_ + 1] == '/') {
        EndTag();
      } else {
        StartTag();
      }
    }
    return std::move(out_);
  }

 private:
  // `piece` on a line of its own at the depth of the open elements; `at_`
  // moves past it.
  void Line(std::string_view piece) {
    NewLine();
    out_.append(piece);
    at_ = static_cast<std::size_t>(piece.data() + piece.size() - markup_.data());
  }
  void NewLine() {
    if (!out_.empty()) out_ += '\n';
    out_.append(2 * std::min(open_.size(), kFormatMostLevels), ' ');
  }

  void Text() {
    std::size_t end = at_ + 1;
    while (end < markup_.size() && !StartsMarkup(markup_, end)) {
      end = markup_.find('<', end + 1);
      if (end == std::string_view::npos) end = markup_.size();
    }
    const std::string_view text = Trimmed(markup_.substr(at_, end - at_));
    if (!text.empty()) {
      NewLine();
      out_.append(text);
    }
    at_ = end;
  }

  void EndTag() {
    std::size_t name_at = at_ + 2;
    const std::string name = NameAt(markup_, name_at);
    const auto open = std::find(open_.rbegin(), open_.rend(), name);
    if (open != open_.rend()) open_.erase(std::next(open).base(), open_.end());
    Line(markup_.substr(at_, TagEnd(markup_, name_at) - at_));
  }

  void StartTag() {
    std::size_t name_at = at_ + 1;
    const std::string name = NameAt(markup_, name_at);
    const std::size_t end = TagEnd(markup_, name_at);
    while (!open_.empty() && EndsImplied(name, open_.back())) open_.pop_back();
    Line(markup_.substr(at_, end - at_));
    const bool self_closing = end >= 2 && markup_[end - 2] == '/' && markup_[end - 1] == '>';
    if (IsVoid(name) || self_closing) return;
    if (KeepsContent(name)) {
      // The content and the end tag follow the start tag as they are.
      const std::size_t close = EndTagOf(markup_, name, end);
      const std::size_t after =
          close < markup_.size() ? TagEnd(markup_, close + 2 + name.size()) : markup_.size();
      out_.append(markup_.substr(end, after - end));
      at_ = after;
      return;
    }
    // An element of a short text alone stays on one line.
    std::size_t next = markup_.find('<', end);
    while (next != std::string_view::npos && next - end <= kShortText &&
           !StartsMarkup(markup_, next)) {
      next = markup_.find('<', next + 1);
    }
    if (next != std::string_view::npos && next - end <= kShortText &&
        IsEndTagAt(markup_, next, name)) {
      const std::string_view text = Trimmed(markup_.substr(end, next - end));
      if (text.find('\n') == std::string_view::npos) {
        const std::size_t after = TagEnd(markup_, next + 2 + name.size());
        out_.append(text);
        out_.append(markup_.substr(next, after - next));
        at_ = after;
        return;
      }
    }
    open_.push_back(name);
  }

  static constexpr std::size_t kShortText = 200;
  std::string_view markup_;
  std::size_t at_ = 0;
  std::string out_;
  std::vector<std::string> open_;  // the names of the open elements
};

}  // namespace

std::string FormatMarkup(std::string_view markup) {
  return Formatter(markup).Run();
}

}  // namespace velliper
