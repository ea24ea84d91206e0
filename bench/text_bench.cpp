// Decoding and line breaks of a page's source, as the source view runs them:
// each step gets the buffer the file was read into.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <fstream>
#include <string>
#include <utility>

#include "extract/line_breaks.h"
#include "extract/source_file.h"
#include "extract/text_decoding.h"
#include "inputs.h"
#include "support/temp_folder.h"

namespace {

// Ordinary markup with a share of characters outside ASCII and LF-only
// breaks, in a file as the source view finds it.
struct PageFile {
  PageFile() {
    std::string markup = velliper::bench::MarkupPage(velliper::bench::Scaled(5 << 20));
    std::string out;
    out.reserve(markup.size() + markup.size() / 20);
    for (std::size_t i = 0; i < markup.size(); ++i) {
      out += markup[i];
      if (i % 97 == 0) out += "\xC5\xBE";  // ž
    }
    size = out.size();
    std::ofstream(path, std::ios::binary) << out;
  }
  velliper::test::TempFolder folder;
  std::string path = folder.path() + "/page.htm";
  std::size_t size = 0;
};

const PageFile& Page() {
  static const PageFile page;
  return page;
}

// Reading the file is not timed: its figures are the system's.
template <typename Step>
void RunOnTheFile(benchmark::State& state, Step step) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string bytes = velliper::ReadSourceFile(Page().path).bytes;
    state.ResumeTiming();
    benchmark::DoNotOptimize(step(std::move(bytes)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size));
}

void BM_DecodeUtf8(benchmark::State& state) {
  RunOnTheFile(state,
               [](std::string bytes) { return velliper::DecodeText(std::move(bytes), "UTF-8"); });
}

// A Shift_JIS page, a third of it Japanese text: our decoding, which tells
// each character's bytes, beside iconv's conversion of the whole page.
const std::string& ShiftJisPage() {
  static const std::string page = [] {
    std::string markup = velliper::bench::MarkupPage(velliper::bench::Scaled(5 << 20));
    std::string out;
    out.reserve(markup.size() * 2);
    for (std::size_t i = 0; i < markup.size(); ++i) {
      out += markup[i];
      if (markup[i] == '>')
        out += "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8E\x9A";  // 日本語の文字
    }
    return out;
  }();
  return page;
}

void BM_DecodeShiftJis(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(velliper::DecodeTextFrom(
        ShiftJisPage(), velliper::CharsetDecoder(ShiftJisPage(), "Shift_JIS")));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ShiftJisPage().size()));
}

void BM_IconvShiftJis(benchmark::State& state) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(ShiftJisPage().size() * 2, '\0');
  for (auto _ : state) {
    char* in = const_cast<char*>(ShiftJisPage().data());
    std::size_t in_left = ShiftJisPage().size();
    char* to = out.data();
    std::size_t out_left = out.size();
    benchmark::DoNotOptimize(iconv(cd, &in, &in_left, &to, &out_left));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ShiftJisPage().size()));
}

void BM_UniformLineBreaks(benchmark::State& state) {
  RunOnTheFile(state,
               [](std::string bytes) { return velliper::UniformLineBreaks(std::move(bytes)); });
}

// Both, one after the other, as the source view runs them.
void BM_DecodeAndLineBreaks(benchmark::State& state) {
  RunOnTheFile(state, [](std::string bytes) {
    return velliper::UniformLineBreaks(velliper::DecodeText(std::move(bytes), "UTF-8"));
  });
}

BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeShiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvShiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndLineBreaks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
