#include "text/html_lexer.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velliper {
namespace {

enum Mode : std::uint8_t {
  kData,
  kTagName,
  kInTag,  // before an attribute's name
  kAttributeName,
  kAfterAttributeName,
  kBeforeValue,
  kQuotedValue,
  kUnquotedValue,
  kComment,
  kDoctype,
  kBogusComment,  // <? ... >, <!x ... >, CDATA outside foreign content
  kRawText,       // the text of the element `raw`
};

// Elements whose text is no markup, by their index in `raw`, from 1.
constexpr std::array<std::string_view, 8> kRawElements = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
constexpr std::uint8_t kScript = 1;
constexpr std::uint8_t kStyle = 2;
constexpr std::uint8_t kTextarea = 3;
constexpr std::uint8_t kTitle = 4;

// Inside a script or a style sheet (in `quote` while in kRawText).
constexpr std::uint8_t kCode = 0;
constexpr std::uint8_t kLineComment = 1;
constexpr std::uint8_t kBlockComment = 2;  // quotes are the strings

constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool IsAsciiLetter(char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsWordByte(char c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '-' ||
         static_cast<unsigned char>(c) >= 0x80;
}
constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// The bytes that end a run of one kind of byte, by where the lexer is.
struct StopSet {
  std::array<bool, 256> stops{};
  constexpr StopSet(std::string_view bytes, bool digits = false, bool letters = false) {
    for (char c : bytes) stops[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; digits && c <= '9'; ++c) stops[static_cast<unsigned char>(c)] = true;
    for (char c = 'a'; letters && c <= 'z'; ++c) {
      stops[static_cast<unsigned char>(c)] = true;
      stops[static_cast<unsigned char>(c - 0x20)] = true;
    }
  }
  bool operator()(char c) const { return stops[static_cast<unsigned char>(c)]; }
};
constexpr StopSet kTagNameStops(" \t\n\r\f/>");
constexpr StopSet kAttributeNameStops(" \t\n\r\f=/>");
constexpr StopSet kUnquotedStops(" \t\n\r\f>");
constexpr StopSet kCommentStops("-");
// Words stop a run too: they may be keywords or property names.
constexpr StopSet kScriptStops("\"'`/<_$", true, true);
constexpr StopSet kStyleStops("\"'/<@-", true, true);
constexpr StopSet kStringStops("\"'`\\<\n\r");
constexpr StopSet kLineCommentStops("<\n\r");
constexpr StopSet kBlockCommentStops("*<");
constexpr StopSet kRawTextStops("<&");

// A script's word: letters, digits, _ and $.
constexpr bool IsScriptWordByte(char c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A script's reserved words and literals, in order, for a binary search.
bool IsScriptKeyword(std::string_view word) {
  static constexpr std::array<std::string_view, 40> kKeywords = {
      "async",    "await",   "break",    "case",      "catch",  "class",  "const",      "continue",
      "debugger", "default", "delete",   "do",        "else",   "export", "extends",    "false",
      "finally",  "for",     "function", "if",        "import", "in",     "instanceof", "let",
      "new",      "null",    "return",   "static",    "super",  "switch", "this",       "throw",
      "true",     "try",     "typeof",   "undefined", "var",    "void",   "while",      "yield"};
  static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end()));
  return word.size() >= 2 && word.size() <= 10 &&
         std::binary_search(kKeywords.begin(), kKeywords.end(), word);
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (Lower(text[at + k]) != word[k]) return false;
  }
  return true;
}

// A name of at most eight bytes in a word, a byte each from the lowest.
constexpr std::uint64_t Packed(std::string_view name) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < name.size(); ++k) {
    word |= std::uint64_t{static_cast<unsigned char>(name[k])} << (8 * k);
  }
  return word;
}
constexpr std::array<std::uint64_t, kRawElements.size()> kRawWords = [] {
  std::array<std::uint64_t, kRawElements.size()> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = Packed(kRawElements[i]);
  return words;
}();

// Whether a name of three letters or more can be a raw element's, by its
// first three.
bool MayBeRaw(const char* name) {
  const std::uint64_t start = Packed({name, 3}) | 0x202020;  // lower case, for letters
  return std::any_of(kRawWords.begin(), kRawWords.end(),
                     [&](std::uint64_t raw) { return (raw & 0xFFFFFF) == start; });
}

// The raw element whose name starts at `at`, or 0. The name is read once,
// lower-cased into a word that is compared with each raw element's.
std::uint8_t RawElementAt(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongest = 8;
  std::uint64_t word = 0;
  std::size_t length = 0;
  for (; at + length < text.size(); ++length) {
    const char c = text[at + length];
    if (IsSpace(c) || c == '/' || c == '>') break;
    if (length == kLongest) return 0;
    word |= std::uint64_t{static_cast<unsigned char>(Lower(c))} << (8 * length);
  }
  for (std::size_t i = 0; i < kRawWords.size(); ++i) {
    if (kRawWords[i] == word && kRawElements[i].size() == length) {
      return static_cast<std::uint8_t>(i + 1);
    }
  }
  return 0;
}

// Whether the end tag of raw element `raw` starts at `at`.
bool RawEndsAt(std::string_view text, std::size_t at, std::uint8_t raw) {
  return at + 1 < text.size() && text[at] == '<' && text[at + 1] == '/' &&
         RawElementAt(text, at + 2) == raw;
}

// A character reference at `at` (an &): its length, or 0.
std::size_t ReferenceAt(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') ++i;
  const std::size_t name = i;
  while (i < text.size() && i - at < 40 && (IsAsciiLetter(text[i]) || IsDigit(text[i]))) ++i;
  if (i == name) return 0;
  if (i < text.size() && text[i] == ';') ++i;
  return i - at;
}

// The first `c` in [from, to), or `to`. Text between tags is mostly short,
// where a call of memchr costs more than a look at a few bytes at once.
inline std::size_t Find(std::string_view text, char c, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__x86_64__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (const std::size_t near = std::min(to, from + 64); i < near && i + 16 <= text.size();
       i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (hits != 0) return std::min(to, i + static_cast<std::size_t>(__builtin_ctz(hits)));
  }
  if (i >= to) return to;
#endif
  const void* hit = std::memchr(text.data() + i, c, to - i);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : to;
}

class Lexer {
 public:
  Lexer(std::string_view text, HtmlLexState state, std::vector<HtmlSpan>* spans)
      : text_(text), s_(state), spans_(spans) {}

  HtmlLexPoint Run(std::size_t from, std::size_t to) {
    std::size_t i = from;
    while (i < to) i = Step(i, to);
    // Without spans the text's references go unread, but where lexing
    // stops must not be inside one.
    if (spans_ == nullptr && s_.mode == kData) i = PastReference(i);
    return {i, s_};
  }

 private:
  void Emit(std::size_t begin, std::size_t end, HtmlToken token) {
    if (spans_ == nullptr || begin >= end || token == HtmlToken::kText) return;
    if (!spans_->empty() && spans_->back().end == begin && spans_->back().token == token) {
      spans_->back().end = end;
    } else {
      spans_->push_back({begin, end, token});
    }
  }

  // From `i` to the first byte before `to` that ends the run, as one span.
  std::size_t Run(std::size_t i, std::size_t to, const StopSet& stops, HtmlToken token) {
    std::size_t j = i;
    while (j < to && !stops(text_[j])) ++j;
    Emit(i, j, token);
    return j;
  }

  // A / in a tag, one of its signs.
  std::size_t Slash(std::size_t i) {
    s_.mode = kInTag;
    Emit(i, i + 1, HtmlToken::kTag);
    return i + 1;
  }

  // Ends the tag at the > at `i`.
  std::size_t CloseTag(std::size_t i) {
    Emit(i, i + 1, HtmlToken::kTag);
    if (s_.end_tag || s_.raw == 0) {
      s_ = {};
    } else {
      s_.mode = kRawText;
      s_.quote = kCode;
    }
    return i + 1;
  }

  // A < in text: what it starts.
  std::size_t Open(std::size_t i) {
    const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
    if (IsAsciiLetter(next)) {
      s_ = {kTagName, RawElementAt(text_, i + 1), 0, false};
      Emit(i, i + 1, HtmlToken::kTag);
      return i + 1;
    }
    if (next == '/' && i + 2 < text_.size() && IsAsciiLetter(text_[i + 2])) {
      s_ = {kTagName, 0, 0, true};
      Emit(i, i + 2, HtmlToken::kTag);
      return i + 2;
    }
    if (next == '!' && text_.compare(i, 4, "<!--") == 0) {
      s_ = {kComment, 0, 0, false};
      Emit(i, i + 4, HtmlToken::kComment);
      // <!--> and <!---> end at once.
      if (i + 4 < text_.size() && text_[i + 4] == '>') return EndComment(i + 4, 1);
      if (text_.compare(i + 4, 2, "->") == 0) return EndComment(i + 4, 2);
      return i + 4;
    }
    if (next == '!' && StartsWithNoCase(text_, i + 2, "doctype")) {
      s_ = {kDoctype, 0, 0, false};
      Emit(i, i + 2, HtmlToken::kDoctype);
      return i + 2;
    }
    if (next == '!' || next == '?' || next == '/') {
      s_ = {kBogusComment, 0, 0, false};
      Emit(i, i + 2, HtmlToken::kComment);
      return i + 2;
    }
    return i + 1;  // a < alone is text
  }

  // The end of a reference that `at` is inside, or `at`.
  std::size_t PastReference(std::size_t at) const {
    for (std::size_t k = at; k > 0 && at - k < 40; --k) {
      const char c = text_[k - 1];
      if (c == '&') return std::max(at, k - 1 + ReferenceAt(text_, k - 1));
      if (!IsAsciiLetter(c) && !IsDigit(c) && c != '#') break;
    }
    return at;
  }

  // Without spans, the state inside a tag is never kept, so ordinary tags
  // are passed over in one go, each to its >. Gives the < of anything else,
  // and of a tag that runs on past `to`, for the steps to lex; or `to`.
  std::size_t SkimTags(std::size_t i, std::size_t to) const {
    for (;;) {
      i = Find(text_, '<', i, to);
      if (i >= to) return to;
      const std::size_t end = OrdinaryTagEnd(i, to);
      if (end == 0) return i;
      i = end;
    }
  }

  // Past the > of the start or end tag at `i`, as the steps would read it,
  // if it ends before `to` and opens no raw element; else 0.
  std::size_t OrdinaryTagEnd(std::size_t i, std::size_t to) const {
    const char* d = text_.data();
    std::size_t j = i + 1;
    const bool end_tag = j < to && d[j] == '/';
    if (end_tag) ++j;
    if (j >= to || !IsAsciiLetter(d[j])) return 0;
    const std::size_t name = j;
    while (j < to && !kTagNameStops(d[j])) ++j;
    if (j >= to) return 0;
    const std::size_t length = j - name;
    if (!end_tag && length >= 3 && length <= 8 && MayBeRaw(d + name) &&
        RawElementAt(text_, name) != 0) {
      return 0;
    }
    // The modes of the steps between the name and the >, which ends the tag
    // in every one of them but a quoted value.
    enum { kIn, kName, kAfterName, kBefore, kUnquoted } mode = kIn;
    for (; j < to; ++j) {
      const char c = d[j];
      if (c == '>') return j + 1;
      switch (mode) {
        case kIn:
          if (!IsSpace(c) && c != '/') mode = kName;
          break;
        case kAfterName:
          if (c == '=') {
            mode = kBefore;
          } else if (c == '/') {
            mode = kIn;
          } else if (!IsSpace(c)) {
            mode = kName;
          }
          break;
        case kName:
          if (IsSpace(c)) {
            mode = kAfterName;
          } else if (c == '=') {
            mode = kBefore;
          } else if (c == '/') {
            mode = kIn;
          } else {
            while (j + 1 < to && !kAttributeNameStops(d[j + 1])) ++j;
          }
          break;
        case kBefore:
          if (c == '"' || c == '\'') {
            j = Find(text_, c, j + 1, to);
            if (j >= to) return 0;
            mode = kIn;
          } else if (!IsSpace(c)) {
            mode = kUnquoted;
          }
          break;
        case kUnquoted:
          if (IsSpace(c)) mode = kIn;
          break;
      }
    }
    return 0;
  }

  std::size_t EndComment(std::size_t at, std::size_t length) {
    Emit(at, at + length, HtmlToken::kComment);
    s_ = {};
    return at + length;
  }

  std::size_t Step(std::size_t i, std::size_t to) {
    const char c = text_[i];
    switch (s_.mode) {
      case kData: {
        // To the next <, over ordinary tags when no spans are wanted, or to
        // the next & when they are.
        if (spans_ == nullptr) {
          const std::size_t stop = SkimTags(i, to);
          return stop < to ? Open(stop) : to;
        }
        const std::size_t stop = Find(text_, '<', i, to);
        const std::size_t at = Find(text_, '&', i, stop);
        if (at < stop) {
          const std::size_t length = ReferenceAt(text_, at);
          Emit(at, at + length, HtmlToken::kReference);
          return at + std::max<std::size_t>(1, length);
        }
        return stop < to ? Open(stop) : to;
      }
      case kTagName:
        if (IsSpace(c)) {
          s_.mode = kInTag;
          return i + 1;
        }
        if (c == '>') return CloseTag(i);
        if (c == '/') return Slash(i);
        return Run(i, to, kTagNameStops, HtmlToken::kTag);
      case kInTag:
      case kAfterAttributeName:
        if (IsSpace(c)) return i + 1;
        if (c == '>') return CloseTag(i);
        if (c == '/') return Slash(i);
        if (c == '=' && s_.mode == kAfterAttributeName) {
          s_.mode = kBeforeValue;
          s_.style = NamesStyle(i);
          return i + 1;
        }
        s_.mode = kAttributeName;
        Emit(i, i + 1, HtmlToken::kAttributeName);
        return i + 1;
      case kAttributeName:
        if (IsSpace(c)) {
          s_.mode = kAfterAttributeName;
          return i + 1;
        }
        if (c == '=') {
          s_.mode = kBeforeValue;
          s_.style = NamesStyle(i);
          return i + 1;
        }
        if (c == '>') return CloseTag(i);
        if (c == '/') return Slash(i);
        return Run(i, to, kAttributeNameStops, HtmlToken::kAttributeName);
      case kBeforeValue:
        if (IsSpace(c)) return i + 1;
        if (c == '>') return CloseTag(i);
        if (c == '"' || c == '\'') {
          s_.mode = kQuotedValue;
          s_.quote = static_cast<std::uint8_t>(c);
        } else {
          s_.mode = kUnquotedValue;
        }
        Emit(i, i + 1, HtmlToken::kAttributeValue);
        return i + 1;
      case kQuotedValue: {
        const std::size_t end = Find(text_, static_cast<char>(s_.quote), i, to);
        const std::size_t stop = end < to ? end + 1 : to;
        if (s_.style) {
          const std::size_t read = StyleValue(i, end);
          if (end == to || read > end) return read;  // not closed in this piece
          Emit(end, end + 1, HtmlToken::kAttributeValue);
        } else {
          Emit(i, stop, HtmlToken::kAttributeValue);
        }
        if (end < to) {
          s_.mode = kInTag;
          s_.quote = 0;
          s_.style = false;
        }
        return stop;
      }
      case kUnquotedValue:
        if (IsSpace(c)) {
          s_.mode = kInTag;
          return i + 1;
        }
        if (c == '>') return CloseTag(i);
        return Run(i, to, kUnquotedStops, HtmlToken::kAttributeValue);
      case kComment:
        // Ends at --> or --!>.
        if (c == '-' && text_.compare(i, 3, "-->") == 0) return EndComment(i, 3);
        if (c == '-' && text_.compare(i, 4, "--!>") == 0) return EndComment(i, 4);
        Emit(i, i + 1, HtmlToken::kComment);
        return Run(i + 1, to, kCommentStops, HtmlToken::kComment);
      case kDoctype:
      case kBogusComment: {
        const HtmlToken token = s_.mode == kDoctype ? HtmlToken::kDoctype : HtmlToken::kComment;
        const std::size_t end = Find(text_, '>', i, to);
        const std::size_t stop = end < to ? end + 1 : to;
        Emit(i, stop, token);
        if (end < to) s_ = {};
        return stop;
      }
      default:
        return RawStep(i, to);
    }
  }

  // The text of a raw element: a script's or a style sheet's strings,
  // comments and numbers, until the element's end tag, wherever it is.
  std::size_t RawStep(std::size_t i, std::size_t to) {
    const char c = text_[i];
    if (c == '<' && RawEndsAt(text_, i, s_.raw)) {
      s_ = {kTagName, 0, 0, true};
      Emit(i, i + 2, HtmlToken::kTag);
      return i + 2;
    }
    const bool code = s_.raw == kScript || s_.raw == kStyle;
    if (!code) {
      if (c == '&' && (s_.raw == kTextarea || s_.raw == kTitle)) {
        const std::size_t length = ReferenceAt(text_, i);
        Emit(i, i + length, HtmlToken::kReference);
        return i + std::max<std::size_t>(1, length);
      }
      return Run(i + 1, to, kRawTextStops, HtmlToken::kText);
    }
    const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
    switch (s_.quote) {
      case kCode:
        if (c == '"' || c == '\'' || (c == '`' && s_.raw == kScript)) {
          s_.quote = static_cast<std::uint8_t>(c);
          Emit(i, i + 1, HtmlToken::kCodeString);
          return i + 1;
        }
        if (c == '/' && next == '*') {
          s_.quote = kBlockComment;
          Emit(i, i + 2, HtmlToken::kCodeComment);
          return i + 2;
        }
        if (c == '/' && next == '/' && s_.raw == kScript) {
          s_.quote = kLineComment;
          Emit(i, i + 2, HtmlToken::kCodeComment);
          return i + 2;
        }
        if (const std::size_t end = WordStep(i); end > i) return end;
        if (IsDigit(c) && (i == 0 || !IsWordByte(text_[i - 1]))) {
          std::size_t end = i + 1;
          while (end < text_.size() && (IsWordByte(text_[end]) || text_[end] == '.') &&
                 text_[end] != '-' && text_[end] != '<')
            ++end;
          Emit(i, end, HtmlToken::kCodeNumber);
          return end;
        }
        return Run(i + 1, to, s_.raw == kScript ? kScriptStops : kStyleStops, HtmlToken::kText);
      case kLineComment:
        if (c == '\n' || c == '\r') {
          s_.quote = kCode;
          return i + 1;
        }
        Emit(i, i + 1, HtmlToken::kCodeComment);
        return Run(i + 1, to, kLineCommentStops, HtmlToken::kCodeComment);
      case kBlockComment:
        if (c == '*' && next == '/') {
          s_.quote = kCode;
          Emit(i, i + 2, HtmlToken::kCodeComment);
          return i + 2;
        }
        Emit(i, i + 1, HtmlToken::kCodeComment);
        return Run(i + 1, to, kBlockCommentStops, HtmlToken::kCodeComment);
      default:  // a string
        if (c == '\\' && next != '<' && next != '\0') {
          Emit(i, i + 2, HtmlToken::kCodeString);
          return i + 2;
        }
        if (static_cast<std::uint8_t>(c) == s_.quote) {
          s_.quote = kCode;
        } else if ((c == '\n' || c == '\r') && s_.quote != '`') {
          s_.quote = kCode;  // a string does not run on past its line
          return i + 1;
        } else {
          Emit(i, i + 1, HtmlToken::kCodeString);
          return Run(i + 1, to, kStringStops, HtmlToken::kCodeString);
        }
        Emit(i, i + 1, HtmlToken::kCodeString);
        return i + 1;
    }
  }

  // A word of a script or a style sheet at `i`, to its end even past the
  // piece being lexed, coloured where it is a keyword or a property name;
  // `i` where no word starts there.
  std::size_t WordStep(std::size_t i) {
    const char c = text_[i];
    const bool script = s_.raw == kScript;
    if (script ? !IsScriptWordByte(c) || IsDigit(c)
               : !(IsAsciiLetter(c) || c == '-' || c == '@' || c == '_')) {
      return i;
    }
    std::size_t end = i + 1;
    if (script) {
      while (end < text_.size() && IsScriptWordByte(text_[end])) ++end;
      // The end of a word, or a member's name after a dot, is no keyword.
      const char before = i > 0 ? text_[i - 1] : '\0';
      if (!IsScriptWordByte(before) && before != '.' && IsScriptKeyword(text_.substr(i, end - i))) {
        Emit(i, end, HtmlToken::kCodeKeyword);
      }
      return end;
    }
    while (end < text_.size() && IsWordByte(text_[end])) ++end;
    if (i > 0 && IsWordByte(text_[i - 1])) return end;
    if (c == '@') {
      Emit(i, end, HtmlToken::kCodeKeyword);
    } else if (IsPropertyName(i, end, '{')) {
      Emit(i, end, HtmlToken::kCodeProperty);
    }
    return end;
  }

  // Whether the attribute whose = is at `equals` is style="".
  bool NamesStyle(std::size_t equals) const {
    std::size_t end = equals;
    while (end > 0 && IsSpace(text_[end - 1])) --end;
    return end >= 6 && StartsWithNoCase(text_, end - 5, "style") && IsSpace(text_[end - 6]);
  }

  // Whether the word [begin, end) of a style sheet names a property: it
  // follows `open` (the start of a block, or of the attribute value) or a
  // semicolon, and a colon follows it.
  static constexpr std::size_t kLookForBlock = 256;
  bool IsPropertyName(std::size_t begin, std::size_t end, char open) const {
    std::size_t after = end;
    while (after < text_.size() && IsSpace(text_[after])) ++after;
    if (after == text_.size() || text_[after] != ':') return false;
    std::size_t before = begin;
    while (before > 0 && IsSpace(text_[before - 1])) --before;
    if (before == 0 || (text_[before - 1] != open && text_[before - 1] != ';')) return false;
    // A selector's pseudo-class (a:hover in a block of @media) goes on to a
    // block; a value ends the declaration first.
    const std::size_t look = std::min(text_.size(), after + kLookForBlock);
    for (std::size_t i = after; i < look; ++i) {
      const char c = text_[i];
      if (c == ';' || c == '}' || c == '<') return true;
      if (c == '{') return false;
    }
    return true;
  }

  // A piece of a style attribute's value, up to `stop`: its property names
  // coloured as in a style sheet, words read to their ends.
  std::size_t StyleValue(std::size_t i, std::size_t stop) {
    std::size_t at = i;
    while (at < stop) {
      const char c = text_[at];
      if (!(IsAsciiLetter(c) || c == '-' || c == '_') || (at > 0 && IsWordByte(text_[at - 1]))) {
        Emit(at, at + 1, HtmlToken::kAttributeValue);
        ++at;
        continue;
      }
      std::size_t end = at + 1;
      while (end < text_.size() && IsWordByte(text_[end])) ++end;
      const bool name = IsPropertyName(at, end, static_cast<char>(s_.quote));
      Emit(at, end, name ? HtmlToken::kCodeProperty : HtmlToken::kAttributeValue);
      at = end;
    }
    return at;
  }

  std::string_view text_;
  HtmlLexState s_;
  std::vector<HtmlSpan>* spans_;
};

}  // namespace

HtmlLexPoint LexHtml(std::string_view text, HtmlLexPoint from, std::size_t to,
                     std::vector<HtmlSpan>* spans) {
  return Lexer(text, from.state, spans).Run(from.at, std::min(to, text.size()));
}

}  // namespace velliper
