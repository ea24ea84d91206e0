// Counting every match of the find bar's query in 50 MB of markup: ours
// (case ignored) beside memmem and std::boyer_moore_horspool_searcher
// (case kept), the same text and queries, one run. Then the find bar's
// regular expressions, a literal and a simple pattern, counted as the bar
// counts them (in slices, stoppable at every step) beside PCRE2 run bare on
// the same patterns with the same options.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "inputs.h"
#include "text/text_finder.h"
#include "text/text_search.h"

namespace {

const std::string& Text() {
  // Built on the first call and then shared, so every benchmark in the run searches the same
  // bytes, and the pointers and iterators taken from it stay valid throughout.
  static const std::string text =
      velliper::bench::MarkupPage(velliper::bench::Scaled(std::size_t{50} << 20));
  return text;
}

// A short query and one of twenty characters, both in the markup, and one
// outside ASCII, folded by Unicode's rules.
const char* QueryOf(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0:
      return "div";
    case 1:
      return "ordinary words &amp;";
    default:
      // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
      // c of "cole" would be read as part of \xA9. The joined query is six bytes for five
      // characters.
      return "\xC3\xA9"
             "cole";
  }
}

void BM_Ours(benchmark::State& state) {
  velliper::SearchQuery query = velliper::MakeQuery(QueryOf(state), false);
  velliper::MatchList matches;
  for (auto _ : state) {
    // A new list for each pass keeps matches from adding up across iterations, so the counter
    // below gives the count of one pass.
    matches = query.NewList();
    benchmark::DoNotOptimize(velliper::FindMatches(Text(), query, 0, Text().size(), matches));
  }
  state.counters["matches"] = static_cast<double>(matches.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_Memmem(benchmark::State& state) {
  std::string query = QueryOf(state);
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    const char* at = Text().data();
    const char* end = at + Text().size();
    while (const void* hit =
               memmem(at, static_cast<std::size_t>(end - at), query.data(), query.size())) {
      ++count;
      // Stepping over the whole hit counts matches that do not overlap: "aa" in "aaaa" would give
      // 2, not 3.
      at = static_cast<const char*>(hit) + query.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_BoyerMooreHorspool(benchmark::State& state) {
  std::string query = QueryOf(state);
  // The searcher keeps iterators into the query, which must therefore outlive it unchanged. Its
  // skip table is built here, outside the timed loop.
  std::boyer_moore_horspool_searcher searcher(query.begin(), query.end());
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    auto at = Text().begin();
    while ((at = std::search(at, Text().end(), searcher)) != Text().end()) {
      ++count;
      at += static_cast<std::ptrdiff_t>(query.size());
    }
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

const char* PatternOf(const benchmark::State& state) {
  // The class [^>] also takes line breaks, so the second pattern matches a div tag spread over
  // several lines.
  return state.range(0) == 0 ? "ordinary w.rds" : "<div[^>]*>";
}

void BM_OurPattern(benchmark::State& state) {
  velliper::TextFinder finder(PatternOf(state), {false, false, true});
  velliper::MatchList matches;
  for (auto _ : state) {
    matches = finder.NewList();
    // The find bar's pieces and slices.
    for (std::size_t from = 0; from < Text().size();) {
      // Find returns where the next call resumes, so the loop ends once that reaches the end of
      // the text. Each call is offered at most 1 MiB, cut short at the text's end, and gets a
      // fresh deadline 4 ms ahead.
      from = finder.Find(Text(), from, std::min(Text().size(), from + (std::size_t{1} << 20)),
                         matches, static_cast<std::size_t>(-1),
                         velliper::TextFinder::Clock::now() + std::chrono::milliseconds(4));
    }
  }
  if (!finder.Error().empty()) state.SkipWithError(finder.Error().c_str());
  state.counters["matches"] = static_cast<double>(matches.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_Pcre2Bare(benchmark::State& state) {
  const std::string pattern = PatternOf(state);
  int error = 0;
  PCRE2_SIZE error_at = 0;
  pcre2_code* code = pcre2_compile(
      reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
      PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | PCRE2_CASELESS, &error,
      &error_at, nullptr);
  // Compiled ahead of the timing; pcre2_match then uses the JIT code by itself, or the interpreter
  // if there is none.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(Text().data());
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (std::size_t at = 0;
         pcre2_match(code, subject, Text().size(), at, PCRE2_NOTEMPTY, data, nullptr) > 0;) {
      ++count;
      // The end of the whole match, counted from the start of the subject and not from the offset
      // passed in.
      at = pcre2_get_ovector_pointer(data)[1];
    }
    benchmark::DoNotOptimize(count);
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// The ranges must agree with the cases of QueryOf, 0 to 2, and further down with those of
// PatternOf, 0 and 1.
BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memmem)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoyerMooreHorspool)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurPattern)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2Bare)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

// Kept outside the unnamed namespace because it defines main, which has to be global.
BENCHMARK_MAIN();
