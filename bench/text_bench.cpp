// Decoding and line breaks of a page's source, as the source view runs them.
#include <benchmark/benchmark.h>

#include "extract/line_breaks.h"
#include "extract/text_decoding.h"
#include "inputs.h"

namespace {

const std::string& Page() {
  // Ordinary markup with a share of characters outside ASCII and LF-only breaks.
  static const std::string page = [] {
    std::string markup = velliper::bench::MarkupPage(5 << 20);
    std::string out;
    out.reserve(markup.size() + markup.size() / 20);
    for (std::size_t i = 0; i < markup.size(); ++i) {
      out += markup[i];
      if (i % 97 == 0) out += "\xC5\xBE";  // ž
    }
    return out;
  }();
  return page;
}

void BM_DecodeUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velliper::DecodeText(Page(), "UTF-8"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}

void BM_UniformLineBreaks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velliper::UniformLineBreaks(Page()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}

// Both, one after the other, as the source view runs them.
void BM_DecodeAndLineBreaks(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(velliper::UniformLineBreaks(velliper::DecodeText(Page(), "UTF-8")));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}

BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndLineBreaks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
