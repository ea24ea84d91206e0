// Script removal: ours against PCRE2 with its JIT, on the same inputs, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extract/strip_scripts.h"
#include "inputs.h"
#include "support/pcre2_strip.h"

namespace {

using velliper::StripScripts;
using velliper::test::Pcre2Strip;

// Three inputs, picked by the benchmark's argument, go through both script removers and a bare
// memchr that gives the speed of merely scanning the bytes. The first call builds all three,
// whichever is asked for, and later calls return the same strings. Before either remover is timed,
// their outputs are compared once in the process, and a difference ends the run.
const std::string& Input(int which) {
  static const std::string script_heavy =
      velliper::bench::ScriptHeavyPage(velliper::bench::Scaled(5 << 20));
  static const std::string markup = velliper::bench::MarkupPage(velliper::bench::Scaled(5 << 20));
  static const std::string huge =
      velliper::bench::MarkupPage(velliper::bench::Scaled(std::size_t{100} << 20));
  switch (which) {
    case 0:
      return script_heavy;
    case 1:
      return markup;
  }
  return huge;
}

void Label(benchmark::State& state) {
  // In the order of Input's cases; an argument above 2 would read past the array.
  static const char* const kNames[] = {"script-heavy 5 MB", "markup 5 MB", "markup 100 MB"};
  state.SetLabel(kNames[state.range(0)]);
}

// Both give the same output on every input, or the figures mean nothing.
void CheckOnce() {
  // The static's initializer runs on the first call only, so the second benchmark to ask does not
  // pay for the comparison again.
  static const bool checked = [] {
    Pcre2Strip pcre2(true);
    for (int which = 0; which < 3; ++which) {
      if (StripScripts(Input(which)) != pcre2(Input(which))) {
        std::fprintf(stderr, "StripScripts and PCRE2 differ on input %d\n", which);
        std::abort();
      }
    }
    return true;
  }();
  (void)checked;
}

void BM_StripScripts(benchmark::State& state) {
  CheckOnce();
  const std::string& input = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(StripScripts(input));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  Label(state);
}

void BM_Pcre2Jit(benchmark::State& state) {
  CheckOnce();
  const std::string& input = Input(static_cast<int>(state.range(0)));
  // Built before the loop, so that only its runs over the input are timed.
  Pcre2Strip pcre2(true);
  for (auto _ : state) benchmark::DoNotOptimize(pcre2(input));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  Label(state);
}

void BM_Memchr(benchmark::State& state) {
  const std::string& input = Input(static_cast<int>(state.range(0)));
  // memchr stops at the first hit, so it reads the whole input only if the byte 0x01 does not
  // occur there; the figure below counts the full size either way.
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(input.data(), '\x01', input.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  Label(state);
}

BENCHMARK(BM_StripScripts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2Jit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memchr)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
