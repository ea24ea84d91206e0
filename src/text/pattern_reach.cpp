#include "text/pattern_reach.h"

#include <algorithm>

#include "text/utf8.h"

namespace velliper {
namespace {

// Widths past this are as good as unbounded.
constexpr std::size_t kMany = std::size_t{1} << 20;

std::size_t Sum(std::size_t a, std::size_t b) {
  return std::min(kMany, a + b);
}
std::size_t Product(std::size_t a, std::size_t b) {
  return a == 0 || b == 0 ? 0 : std::min(kMany, a > kMany / b ? kMany : a * b);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLetterOrDigit(char c) {
  return IsLetter(c) || IsDigit(c);
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A recursive reader of the expression's syntax. It follows literals,
// classes, the escapes of one character, groups, lookaround and counted
// repeats, and gives up on anything else (back references, recursion,
// conditions, options, verbs), which leaves the reach unknown.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  PatternReach Read() {
    PatternReach reach;
    std::size_t width = 0;
    if (!Branches(width) || i_ != s_.size()) return reach;
    reach.known = true;
    reach.bounded = width;
    reach.runs = std::move(runs_);
    return reach;
  }

 private:
  struct Item {
    std::size_t width = 0;
    bool one_character = false;  // may repeat without bound as a run
    std::string_view text;
  };

  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  bool Take(std::string_view prefix) {
    if (s_.substr(i_, prefix.size()) != prefix) return false;
    i_ += prefix.size();
    return true;
  }

  // Every branch may be the one taken, so their widths add up.
  bool Branches(std::size_t& width) {
    do {
      if (!Sequence(width)) return false;
    } while (Take("|"));
    return true;
  }

  bool Sequence(std::size_t& width) {
    while (!AtEnd() && Peek() != '|' && Peek() != ')') {
      Item item;
      if (!ReadItem(item)) return false;
      std::size_t most = 1;
      bool unbounded = false;
      if (!ReadQuantifier(most, unbounded)) return false;
      if (!unbounded) {
        width = Sum(width, Product(item.width, most));
      } else if (item.one_character) {
        if (std::find(runs_.begin(), runs_.end(), item.text) == runs_.end())
          runs_.emplace_back(item.text);
      } else {
        return false;
      }
    }
    return true;
  }

  bool ReadItem(Item& item) {
    const std::size_t start = i_;
    const char c = Peek();
    bool read = true;
    if (c == '(') {
      read = ReadGroup(item.width);
    } else if (c == '[') {
      read = ReadClass();
      item = {1, true, {}};
    } else if (c == '\\') {
      read = ReadEscape(item);
    } else if (c == '^' || c == '$') {
      ++i_;
    } else if (c == '{' || c == '*' || c == '+' || c == '?') {
      read = false;  // a brace read as a literal, or a stray quantifier
    } else {
      const auto* p = reinterpret_cast<const unsigned char*>(s_.data() + i_);
      i_ += std::max<std::size_t>(1, Utf8SequenceLength(p, s_.size() - i_));
      item = {1, true, {}};
    }
    if (item.one_character) item.text = s_.substr(start, i_ - start);
    return read;
  }

  bool ReadGroup(std::size_t& width) {
    ++i_;
    if (Peek() == '*') return false;
    if (Peek() == '?') {
      ++i_;
      if (!Take(":") && !Take(">") && !Take("|") && !Take("=") && !Take("!") && !Take("<=") &&
          !Take("<!") && !ReadGroupName())
        return false;
    }
    if (!Branches(width)) return false;
    return Take(")");
  }

  bool ReadGroupName() {
    char close = '>';
    if (!Take("<") && !Take("P<")) {
      if (!Take("'")) return false;
      close = '\'';
    }
    const std::size_t name = i_;
    while (!AtEnd() && (IsLetterOrDigit(Peek()) || Peek() == '_')) ++i_;
    return i_ > name && !IsDigit(s_[name]) && Take(std::string_view(&close, 1));
  }

  // A bracketed class, read to its closing bracket as PCRE2 reads it; any
  // escape but the plain ones, a nested bracket but a POSIX name, or a
  // quoted part leaves it unknown.
  bool ReadClass() {
    ++i_;
    Take("^");
    if (Peek() == ']') ++i_;  // first, a bracket is itself
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ']') {
        ++i_;
        return true;
      }
      if (c == '[') {
        if (Peek(1) != ':') return false;
        const std::size_t end = s_.find(":]", i_ + 2);
        if (end == std::string_view::npos) return false;
        i_ = end + 2;
      } else if (c == '\\') {
        Item escape;
        if (!ReadEscape(escape) || !escape.one_character) return false;
      } else {
        ++i_;
      }
    }
    return false;
  }

  bool ReadEscape(Item& item) {
    ++i_;
    const char c = Peek();
    if (AtEnd()) return false;
    ++i_;
    if (std::string_view("bBAzGK").find(c) != std::string_view::npos) return true;  // no width
    item = {1, true, {}};
    if (std::string_view("dDwWsShHvVtnrfea").find(c) != std::string_view::npos) return true;
    if (c == 'p' || c == 'P' || c == 'x') {
      if (Peek() == '{') {
        const std::size_t end = s_.find('}', i_);
        if (end == std::string_view::npos) return false;
        i_ = end + 1;
        return true;
      }
      if (c == 'x') {
        if (!IsHexDigit(Peek())) return false;
        i_ += IsHexDigit(Peek(1)) ? 2 : 1;
        return true;
      }
      if (!IsLetterOrDigit(Peek())) return false;
      ++i_;
      return true;
    }
    // Any other ASCII mark is itself; letters and digits mean more.
    return static_cast<unsigned char>(c) < 0x80 && !IsLetterOrDigit(c);
  }

  bool ReadQuantifier(std::size_t& most, bool& unbounded) {
    const char c = Peek();
    if (c == '?') {
      ++i_;
    } else if (c == '*' || c == '+') {
      ++i_;
      unbounded = true;
    } else if (c == '{') {
      ++i_;
      std::size_t least = 0;
      if (!ReadNumber(least)) return false;
      most = least;
      if (Take(",")) {
        if (Peek() == '}') {
          unbounded = true;
        } else if (!ReadNumber(most)) {
          return false;
        }
      }
      if (!Take("}")) return false;
    } else {
      return true;
    }
    if (Peek() == '?' || Peek() == '+') ++i_;  // lazy or possessive
    return true;
  }

  bool ReadNumber(std::size_t& number) {
    const std::size_t start = i_;
    number = 0;
    while (IsDigit(Peek())) number = std::min(kMany, number * 10 + (s_[i_++] - '0'));
    return i_ > start;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<std::string> runs_;
};

// The characters one item of one character does not take.
std::string Complement(std::string_view item) {
  if (item == ".") return "[\\r\\n]";
  if (item.substr(0, 2) == "[^") return "[" + std::string(item.substr(2));
  if (item.front() == '[') return "[^" + std::string(item.substr(1));
  if (item.front() == '\\' || static_cast<unsigned char>(item.front()) >= 0x80 ||
      IsLetterOrDigit(item.front()))
    return "[^" + std::string(item) + "]";
  return "[^\\" + std::string(item) + "]";
}

}  // namespace

PatternReach ReachOf(std::string_view expression) {
  return Reader(expression).Read();
}

std::string BlockersPattern(const PatternReach& reach, std::size_t count) {
  if (!reach.known || reach.runs.empty()) return {};
  std::string any_run = reach.runs.front();
  for (std::size_t i = 1; i < reach.runs.size(); ++i) any_run += "|" + reach.runs[i];
  if (reach.runs.size() > 1) any_run = "(?:" + any_run + ")";
  std::string blocker = Complement(reach.runs.front());
  for (std::size_t i = 1; i < reach.runs.size(); ++i) blocker += "(?<!" + reach.runs[i] + ")";
  return "(?:" + any_run + "*+" + blocker + "){" + std::to_string(count) + "}";
}

}  // namespace velliper
