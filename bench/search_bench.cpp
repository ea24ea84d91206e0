// Counting every match of the find bar's query in 50 MB of markup: ours
// (case ignored) beside memmem and std::boyer_moore_horspool_searcher
// (case kept), the same text and queries, one run.
#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "inputs.h"
#include "text/text_search.h"

namespace {

const std::string& Text() {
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
      return "\xC3\xA9"
             "cole";
  }
}

void BM_Ours(benchmark::State& state) {
  velliper::SearchQuery query = velliper::MakeQuery(QueryOf(state));
  std::vector<std::size_t> matches;
  for (auto _ : state) {
    matches.clear();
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
      at = static_cast<const char*>(hit) + query.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_BoyerMooreHorspool(benchmark::State& state) {
  std::string query = QueryOf(state);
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

BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memmem)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoyerMooreHorspool)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
