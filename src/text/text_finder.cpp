#include "text/text_finder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>

#include "text/utf8.h"

namespace velliper {
namespace {

// Enough for any ordinary pattern at one place of the text; past it a
// pattern is reported as too complex instead of searching on.
constexpr uint32_t kMatchLimit = 2'000'000;
constexpr std::size_t kJitStack = std::size_t{4} << 20;
// The clock is read at every this many steps of the matcher.
constexpr unsigned kClockEvery = 16;
// The longest one place of the text may be tried for: a search can only go
// on from the next place, so a pattern that needs longer is too complex.
constexpr auto kOnePlace = std::chrono::milliseconds(200);

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

std::string ErrorMessage(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "The pattern does not work";
  std::string message(reinterpret_cast<const char*>(buffer));
  if (!message.empty()) message[0] = static_cast<char>(std::toupper(message[0]));
  return message;
}

// Every ASCII character that is no letter or digit stands for itself once
// escaped; other characters always do.
std::string Escaped(std::string_view literal) {
  std::string out;
  for (char c : literal) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && !std::isalnum(u)) out += '\\';
    out += c;
  }
  return out;
}

std::size_t CharacterEnd(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (*p < 0x80) return at + 1;
  return at + std::max<std::size_t>(1, Utf8SequenceLength(p, text.size() - at));
}

}  // namespace

std::size_t MatchList::FirstEndingAfter(std::size_t offset) const {
  if (length) {
    const std::size_t reach = offset >= length ? offset - length + 1 : 0;
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), reach) -
                                    starts.begin());
  }
  return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), offset) -
                                  ends.begin());
}

// A search runs on the whole text and is stopped from inside, by the
// callouts PCRE2 makes at each step of the pattern: once the place a match
// is tried at reaches the end of the piece, or the deadline is past.
struct TextFinder::Pattern {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
  std::unique_ptr<pcre2_jit_stack, JitStackFree> stack;

  struct Bounds {
    std::size_t first = 0;  // where this search began
    std::size_t to = 0;     // matches start before it
    Clock::time_point deadline;
    std::size_t place = 0;  // where a match was tried when the clock was read
    Clock::time_point place_since;
    unsigned steps = 0;
    bool reached_to = false;
    std::size_t stopped_at = 0;  // where the deadline stopped it
    bool too_long = false;
  } bounds;

  static int OnCallout(pcre2_callout_block* block, void* data) {
    Bounds& bounds = static_cast<Pattern*>(data)->bounds;
    if (block->start_match >= bounds.to) {
      bounds.reached_to = true;
      return PCRE2_ERROR_NOMATCH;
    }
    if (++bounds.steps % kClockEvery != 0) return 0;
    const Clock::time_point now = Clock::now();
    // The first place of each search is tried to the end, so that each
    // search gets further.
    if (block->start_match > bounds.first && now >= bounds.deadline) {
      bounds.stopped_at = block->start_match;
      return PCRE2_ERROR_CALLOUT;
    }
    if (block->start_match != bounds.place) {
      bounds.place = block->start_match;
      bounds.place_since = now;
    } else if (now - bounds.place_since >= kOnePlace) {
      bounds.too_long = true;
      return PCRE2_ERROR_CALLOUT;
    }
    return 0;
  }

  int Match(std::string_view text, std::size_t at, std::size_t to, Clock::time_point deadline) {
    bounds = {at, to, deadline, at, Clock::now(), 0, false, at, false};
    return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), at,
                       PCRE2_NOTEMPTY, data.get(), context.get());
  }
  std::size_t Start() const { return pcre2_get_ovector_pointer(data.get())[0]; }
  std::size_t End() const { return pcre2_get_ovector_pointer(data.get())[1]; }
};

TextFinder::TextFinder(std::string_view typed, FindOptions options) {
  empty_ = typed.empty();
  if (empty_) return;
  // A pattern of no special characters is a literal, found as fast.
  const bool plain = typed.find_first_of("\\^$.|?*+()[]{}") == std::string_view::npos;
  if (!options.whole_word && (!options.pattern || plain)) {
    literal_ = MakeQuery(typed, options.match_case);
    return;
  }
  std::string expression = options.pattern ? std::string(typed) : Escaped(typed);
  // A word is not part of a longer one on either side, whatever it starts
  // or ends with.
  if (options.whole_word) expression = "(?<!\\w)(?:" + expression + ")(?!\\w)";
  uint32_t flags =
      PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | PCRE2_AUTO_CALLOUT;
  if (!options.match_case) flags |= PCRE2_CASELESS;
  std::unique_ptr<pcre2_compile_context, CompileContextFree> compile(
      pcre2_compile_context_create(nullptr));
  // The pane's lines end in CR LF.
  pcre2_set_newline(compile.get(), PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE error_at = 0;
  auto pattern = std::make_unique<Pattern>();
  pattern->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()),
                                    expression.size(), flags, &error, &error_at, compile.get()));
  if (!pattern->code) {
    error_ = ErrorMessage(error);
    if (options.pattern && !options.whole_word) {
      error_at = std::min<PCRE2_SIZE>(error_at, typed.size());
      std::size_t characters = 0;
      for (std::size_t i = 0; i < error_at; ++i) characters += !IsContinuationByte(typed[i]);
      error_ += " at character " + std::to_string(characters + 1);
    }
    return;
  }
  // Without the JIT the same pattern still runs, only slower.
  pcre2_jit_compile(pattern->code.get(), PCRE2_JIT_COMPLETE);
  pattern->data.reset(pcre2_match_data_create_from_pattern(pattern->code.get(), nullptr));
  pattern->context.reset(pcre2_match_context_create(nullptr));
  pattern->stack.reset(pcre2_jit_stack_create(32 * 1024, kJitStack, nullptr));
  pcre2_jit_stack_assign(pattern->context.get(), nullptr, pattern->stack.get());
  pcre2_set_match_limit(pattern->context.get(), kMatchLimit);
  pcre2_set_callout(pattern->context.get(), &Pattern::OnCallout, pattern.get());
  pattern_ = std::move(pattern);
}

TextFinder::TextFinder() = default;
TextFinder::~TextFinder() = default;
TextFinder::TextFinder(TextFinder&&) noexcept = default;
TextFinder& TextFinder::operator=(TextFinder&&) noexcept = default;

MatchList TextFinder::NewList() const {
  MatchList list;
  if (!pattern_) list.length = std::max<std::size_t>(1, literal_.needle.size());
  return list;
}

std::size_t TextFinder::Find(std::string_view text, std::size_t from, std::size_t to,
                             MatchList& out, std::size_t limit, Clock::time_point deadline) {
  to = std::min(to, text.size());
  if (empty_ || !error_.empty() || limit == 0 || from >= to) return std::max(from, to);
  if (!pattern_) {
    std::size_t before = out.starts.size();
    FindMatches(text, literal_, from, to, out.starts, limit);
    if (out.starts.size() == before) return to;
    std::size_t end = out.starts.back() + literal_.needle.size();
    return out.starts.size() - before == limit ? end : std::max(to, end);
  }

  std::size_t at = from;
  for (std::size_t found = 0; at < to;) {
    if (found == limit) return at;
    const int rc = pattern_->Match(text, at, to, deadline);
    // Nothing more before the text's end is known at once.
    if (rc == PCRE2_ERROR_NOMATCH) return pattern_->bounds.reached_to ? to : text.size();
    if (rc == PCRE2_ERROR_CALLOUT && !pattern_->bounds.too_long) return pattern_->bounds.stopped_at;
    if (rc < 0) {
      error_ = rc == PCRE2_ERROR_CALLOUT || rc == PCRE2_ERROR_MATCHLIMIT ||
                       rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                       rc == PCRE2_ERROR_HEAPLIMIT
                   ? "The pattern is too complex to search this text"
                   : ErrorMessage(rc);
      return at;
    }
    const std::size_t start = pattern_->Start();
    const std::size_t end = pattern_->End();
    // \K can leave a match empty, or ending before it starts.
    if (end > start) {
      out.Add(start, end);
      ++found;
    }
    at = end > at ? end : CharacterEnd(text, at);
  }
  return at;
}

}  // namespace velliper
