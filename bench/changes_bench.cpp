// What the scripts changed: ours (both sides laid out one element a line,
// then compared) against GNU diff -u of the same laid-out texts, on a 5 MB
// page of which scripts changed 1,000 elements.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "extract/changes.h"
#include "extract/markup_format.h"
#include "inputs.h"

namespace {

struct Sides {
  std::string parsed, live;
};

const Sides& Page() {
  static const Sides sides = [] {
    Sides made;
    made.parsed = velliper::bench::MarkupPage(velliper::bench::Scaled(5 << 20));
    made.live = made.parsed;
    // 1,000 changes spread over the page: an attribute added to an element.
    const std::size_t step = made.live.size() / 1000;
    for (std::size_t at = step; at < made.live.size(); at += step) {
      const std::size_t tag = made.live.find("<div", at);
      if (tag == std::string::npos) break;
      made.live.insert(tag + 4, " data-changed=\"1\"");
    }
    return made;
  }();
  return sides;
}

void BM_Changes(benchmark::State& state) {
  const Sides& page = Page();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        velliper::ChangesViewOf({velliper::RootRead::Status::kOk, page.parsed, {}},
                                {velliper::RootRead::Status::kOk, page.live, {}}));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.live.size()));
  state.SetLabel("5 MB, 1,000 changes");
}

void BM_GnuDiff(benchmark::State& state) {
  const Sides& page = Page();
  const std::string parsed = velliper::bench::TempPath("parsed.html");
  const std::string live = velliper::bench::TempPath("live.html");
  std::ofstream(parsed) << velliper::FormatMarkup(page.parsed);
  std::ofstream(live) << velliper::FormatMarkup(page.live);
  const std::string command = "diff -u '" + parsed + "' '" + live + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) == -1) state.SkipWithError("diff did not run");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.live.size()));
  state.SetLabel("5 MB, 1,000 changes; the texts laid out already");
  std::remove(parsed.c_str());
  std::remove(live.c_str());
}

BENCHMARK(BM_Changes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GnuDiff)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
