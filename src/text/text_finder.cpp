#include "text/text_finder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>

#include "text/pattern_reach.h"
#include "text/utf8.h"

namespace velliper {
namespace {

// Enough for any ordinary pattern at one place of the text; past it a
// pattern is reported as too complex instead of searching on.
constexpr uint32_t kMatchLimit = 2'000'000;
constexpr std::size_t kJitStack = std::size_t{4} << 20;
// A match is looked for a slice of the text at a time, with this much text
// after it, the clock read after each slice without one and every
// kClockEvery matches: a slice, or that many matches, take the JIT well
// under a millisecond.
constexpr std::size_t kSlice = std::size_t{64} << 10;
constexpr std::size_t kLookahead = std::size_t{64} << 10;
constexpr std::size_t kClockEvery = 64;
// The longest one place of the text may be tried for by the bounded form,
// whose callouts read the clock at every this many steps: a search can only
// go on from the next place, so a pattern that needs longer is too complex.
constexpr auto kOnePlace = std::chrono::milliseconds(200);
constexpr unsigned kStepsBetweenClocks = 16;
// Where a pattern repeats items without bound, its matches are known to
// stay within a slice's text when that text holds more characters that only
// its bounded items take than those items take together, counted up to this
// many. The last bytes are left out: an item may look at the character
// after those it takes.
constexpr std::size_t kMostBlockers = 64;
constexpr std::size_t kLookedAtAhead = 16;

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

std::size_t CharacterEnd(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (*p < 0x80) return at + 1;
  return at + std::max<std::size_t>(1, Utf8SequenceLength(p, text.size() - at));
}

}  // namespace

// A compiled form of the pattern and what a match of it needs. A match may
// look at the text before its piece and run on past it, but must start by
// the offset limit.
struct Compiled {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
  std::unique_ptr<pcre2_jit_stack, JitStackFree> stack;
  const PCRE2_SIZE* ovector = nullptr;
  std::size_t limit = 0;  // the offset limit set, plus one

  bool Make(const std::string& expression, uint32_t flags, uint32_t jit, int& error,
            PCRE2_SIZE& error_at) {
    std::unique_ptr<pcre2_compile_context, CompileContextFree> compile(
        pcre2_compile_context_create(nullptr));
    // The pane's lines end in CR LF.
    pcre2_set_newline(compile.get(), PCRE2_NEWLINE_ANYCRLF);
    code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                             flags | PCRE2_USE_OFFSET_LIMIT, &error, &error_at, compile.get()));
    if (!code) return false;
    // Without the JIT the same pattern still runs, only slower.
    pcre2_jit_compile(code.get(), jit);
    data.reset(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    ovector = pcre2_get_ovector_pointer(data.get());
    context.reset(pcre2_match_context_create(nullptr));
    stack.reset(pcre2_jit_stack_create(32 * 1024, kJitStack, nullptr));
    pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    pcre2_set_match_limit(context.get(), kMatchLimit);
    return true;
  }
  // A match in the first `length` bytes of `text` that starts at `at` or
  // after and before `to`.
  int Match(std::string_view text, std::size_t length, std::size_t at, std::size_t to,
            uint32_t options) {
    if (to != limit) pcre2_set_offset_limit(context.get(), (limit = to) - 1);
    return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), length, at,
                       PCRE2_NOTEMPTY | options, data.get(), context.get());
  }
  std::size_t Start() const { return ovector[0]; }
  std::size_t End() const { return ovector[1]; }
};

// The pattern twice. Searched as it is, by the JIT alone, a slice of the
// text at a time with some text after it: that finds nearly every match
// at the JIT's own speed. Where the pattern's syntax shows that no match
// can reach the end of that text, it is matched as if the text ended there;
// elsewhere partial matching tells where the text was not enough. Then the
// slice is searched again in the whole text with a callout at every step
// of the pattern, which bounds the time one place of the text may take, and
// a pattern that needs longer is too complex.
struct TextFinder::Pattern {
  Compiled fast;
  Compiled bounded;  // made the first time a slice needs it
  std::string expression;
  uint32_t flags = 0;
  PatternReach reach;
  Compiled blockers;  // where the reach has runs and few enough bounded items

  void MakeReach() {
    reach = ReachOf(expression);
    if (!reach.known || reach.runs.empty() || reach.bounded >= kMostBlockers) return;
    int error = 0;
    PCRE2_SIZE error_at = 0;
    // Anchored when compiled: the JIT does not take it at match time.
    if (!blockers.Make(BlockersPattern(reach, reach.bounded + 1), flags | PCRE2_ANCHORED,
                       PCRE2_JIT_COMPLETE, error, error_at))
      reach.known = false;
  }

  // Whether no match that starts before `to` can look at the text past
  // `length`.
  bool EndsOutOfReach(std::string_view text, std::size_t to, std::size_t length) {
    if (!reach.known || length - to <= kLookedAtAhead) return false;
    if (reach.runs.empty()) return 4 * (reach.bounded + 1) + kLookedAtAhead < length - to;
    if (!blockers.code) return false;
    for (int ahead = 0; ahead < 3 && to < length && IsContinuationByte(text[to]); ++ahead) ++to;
    return to + kLookedAtAhead < length &&
           blockers.Match(text, length - kLookedAtAhead, to, to + 1, 0) > 0;
  }

  struct Bounds {
    std::size_t place = 0;  // where a match was tried when the clock was read
    Clock::time_point place_since;
    unsigned steps = 0;
  } bounds;

  static int OnCallout(pcre2_callout_block* block, void* data) {
    Bounds& bounds = static_cast<Pattern*>(data)->bounds;
    if (++bounds.steps % kStepsBetweenClocks != 0) return 0;
    const Clock::time_point now = Clock::now();
    if (block->start_match != bounds.place) {
      bounds.place = block->start_match;
      bounds.place_since = now;
    } else if (now - bounds.place_since >= kOnePlace) {
      return PCRE2_ERROR_CALLOUT;
    }
    return 0;
  }

  // How much of the text a slice that ends at `to` is matched in, and
  // whether a match may be cut short there.
  struct Cut {
    std::size_t length = 0;
    bool partial = false;
  };
  Cut CutAfter(std::string_view text, std::size_t to) {
    Cut cut{std::min(text.size(), to + kLookahead)};
    // Not within a character, where one is there to be cut.
    for (int back = 0; back < 3 && cut.length < text.size() && IsContinuationByte(text[cut.length]);
         ++back)
      --cut.length;
    cut.partial = cut.length < text.size() && !EndsOutOfReach(text, to, cut.length);
    return cut;
  }

  // A match that starts in [at, to); its place is in `fast` where `used_fast`.
  int Match(std::string_view text, std::size_t at, std::size_t to, Cut cut, bool& used_fast) {
    // Hard partial matching tells a match cut short by the slice's end.
    const int rc = fast.Match(text, cut.length, at, to, cut.partial ? PCRE2_PARTIAL_HARD : 0);
    used_fast = rc != PCRE2_ERROR_PARTIAL;
    if (used_fast) return rc;
    if (!bounded.code) {
      int error = 0;
      PCRE2_SIZE error_at = 0;
      // It compiled as it is, and compiles with callouts the same.
      bounded.Make(expression, flags | PCRE2_AUTO_CALLOUT, PCRE2_JIT_COMPLETE, error, error_at);
      pcre2_set_callout(bounded.context.get(), &Pattern::OnCallout, this);
    }
    bounds = {at, Clock::now(), 0};
    return bounded.Match(text, text.size(), at, to, 0);
  }
};

TextFinder::TextFinder(std::string_view typed, FindOptions options) {
  empty_ = typed.empty();
  if (empty_) return;
  // A pattern of no special characters is a literal, found as fast.
  const bool plain = typed.find_first_of("\\^$.|?*+()[]{}") == std::string_view::npos;
  if (!options.pattern || plain) {
    literal_ = MakeQuery(typed, options.match_case, options.whole_word);
    return;
  }
  std::string expression(typed);
  // A word is not part of a longer one on either side, whatever it starts
  // or ends with; as for a literal, \w is a letter, a number or _.
  if (options.whole_word) expression = "(?<!\\w)(?:" + expression + ")(?!\\w)";
  uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE;
  if (!options.match_case) flags |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE error_at = 0;
  auto pattern = std::make_unique<Pattern>();
  if (!pattern->fast.Make(expression, flags, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD, error,
                          error_at)) {
    error_ = ErrorMessage(error);
    if (!options.whole_word) {
      error_at = std::min<PCRE2_SIZE>(error_at, typed.size());
      std::size_t characters = 0;
      for (std::size_t i = 0; i < error_at; ++i) characters += !IsContinuationByte(typed[i]);
      error_ += " at character " + std::to_string(characters + 1);
    }
    return;
  }
  pattern->expression = std::move(expression);
  pattern->flags = flags;
  pattern->MakeReach();
  pattern_ = std::move(pattern);
}

TextFinder::TextFinder() = default;
TextFinder::~TextFinder() = default;
TextFinder::TextFinder(TextFinder&&) noexcept = default;
TextFinder& TextFinder::operator=(TextFinder&&) noexcept = default;

MatchList TextFinder::NewList() const {
  return pattern_ ? MatchList() : literal_.NewList();
}

std::size_t TextFinder::Find(std::string_view text, std::size_t from, std::size_t to,
                             MatchList& out, std::size_t limit, Clock::time_point deadline) {
  to = std::min(to, text.size());
  if (empty_ || !error_.empty() || limit == 0 || from >= to) return std::max(from, to);
  if (!pattern_) {
    const std::size_t found = FindMatches(text, literal_, from, to, out, limit);
    if (found == 0) return to;
    const std::size_t end = out.End(out.size() - 1);
    return found == limit ? end : std::max(to, end);
  }

  // Each search gets further, by a match or a slice, before the clock is read.
  std::size_t at = from;
  std::size_t matched = 0;
  std::size_t slice_end = at;
  Pattern::Cut cut;
  for (std::size_t found = 0; at < to;) {
    if (found == limit) return at;
    if (at >= slice_end) {
      slice_end = std::min(to, at + kSlice);
      cut = pattern_->CutAfter(text, slice_end);
    }
    bool used_fast = true;
    const int rc = pattern_->Match(text, at, slice_end, cut, used_fast);
    const Compiled& matched_by = used_fast ? pattern_->fast : pattern_->bounded;
    bool read_clock = true;
    if (rc == PCRE2_ERROR_NOMATCH) {
      at = slice_end;
    } else if (rc < 0) {
      error_ = rc == PCRE2_ERROR_CALLOUT || rc == PCRE2_ERROR_MATCHLIMIT ||
                       rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                       rc == PCRE2_ERROR_HEAPLIMIT
                   ? "The pattern is too complex to search this text"
                   : ErrorMessage(rc);
      return at;
    } else {
      const std::size_t start = matched_by.Start();
      const std::size_t end = matched_by.End();
      // \K can leave a match empty, or ending before it starts.
      if (end > start) {
        out.Add(start, end);
        ++found;
      }
      at = end > at ? end : CharacterEnd(text, at);
      read_clock = ++matched % kClockEvery == 0;
    }
    if (read_clock && at < to && Clock::now() >= deadline) return at;
  }
  return at;
}

}  // namespace velliper
