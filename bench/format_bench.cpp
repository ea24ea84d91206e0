// Markup laid out for reading: ours against libxml2's HTML parser and its
// formatted dump (what xmllint --html --format does), on a one-line page.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <string>

#include "extract/markup_format.h"
#include "inputs.h"

namespace {

// A minified page: its markup with every line break gone.
const std::string& OneLinePage() {
  static const std::string page = [] {
    std::string markup = velliper::bench::MarkupPage(velliper::bench::Scaled(10 << 20));
    markup.erase(std::remove(markup.begin(), markup.end(), '\n'), markup.end());
    return markup;
  }();
  return page;
}

void BM_FormatMarkup(benchmark::State& state) {
  const std::string& page = OneLinePage();
  for (auto _ : state) benchmark::DoNotOptimize(velliper::FormatMarkup(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.SetLabel("one line, 10 MB");
}

void BM_Libxml2Format(benchmark::State& state) {
  const std::string& page = OneLinePage();
  for (auto _ : state) {
    htmlDocPtr document =
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    xmlChar* out = nullptr;
    int size = 0;
    htmlDocDumpMemoryFormat(document, &out, &size, 1);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.SetLabel("one line, 10 MB");
}

BENCHMARK(BM_FormatMarkup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2Format)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
