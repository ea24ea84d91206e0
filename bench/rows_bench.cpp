// The pane's rows: laying out a 50 MB mixed text (in parts, on the cores
// there are) against a plain memchr count of its line breaks; a screenful
// at the end of a 20 MB line against one at the top of a short ASCII text;
// and the lines for Save against one fwrite of the same bytes; the UTF-8
// check the rows begin with, against the same check a character at a time.
// All in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "inputs.h"
#include "output/pane_lines.h"
#include "output/text_file_writer.h"
#include "text/text_rows.h"
#include "text/utf8.h"

namespace {

const std::string& Mixed() {
  static const std::string text = velliper::bench::MixedPaneText(velliper::bench::Scaled(50 << 20));
  return text;
}

// One line of 20 MB: tabs, Chinese, accented letters and words.
const std::string& LongLine() {
  static const std::string text = [] {
    std::string line;
    line.reserve(velliper::bench::Scaled(20 << 20) + 64);
    while (line.size() < velliper::bench::Scaled(20 << 20)) {
      line += "gr\xC3\xBC\xC3\x9F\t\xE4\xB8\xAD\xE6\x96\x87 words\tand more ";
    }
    return line;
  }();
  return text;
}

std::size_t Lines(const std::string& text) {
  std::size_t lines = 1;
  for (const char* p = text.data();
       (p = static_cast<const char*>(std::memchr(p, '\n', text.size() - (p - text.data())))) !=
       nullptr;
       ++p) {
    ++lines;
  }
  return lines;
}

// From the text handed to the pane to its rows, wrapped at 80 columns (and
// unwrapped). The window empties the pane before each view, so the text
// before is let go outside the time, as there.
void BM_RowsOfMixedText(benchmark::State& state) {
  velliper::TextRows rows;
  rows.SetColumns(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    rows.SetText({});
    std::string copy = Mixed();
    state.ResumeTiming();
    rows.SetText(std::move(copy));
    benchmark::DoNotOptimize(rows.RowCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Mixed().size()));
  state.counters["rows"] = static_cast<double>(rows.RowCount());
  state.counters["index_bytes_per_line"] =
      static_cast<double>(rows.IndexBytes()) / static_cast<double>(Lines(Mixed()));
  state.counters["index_bytes_per_row"] =
      static_cast<double>(rows.IndexBytes()) / static_cast<double>(rows.RowCount());
}

// The UTF-8 check of the same text that the rows begin with, against the
// same check one character at a time.
void BM_Utf8CheckOfMixedText(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(state.range(0) == 0 ? velliper::NextUtf8Fault(Mixed(), 0)
                                                 : velliper::NextUtf8FaultByCharacter(Mixed(), 0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Mixed().size()));
  state.SetLabel(state.range(0) == 0 ? "many bytes at a time" : "a character at a time");
}

void BM_MemchrCountOfLineBreaks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Lines(Mixed()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Mixed().size()));
}

// What the pane asks of its rows for a frame: each row in view, the part of
// it the pane shows, the cells of every character there, and the caret's cell.
void Screenful(const velliper::TextRows& rows, std::size_t top, std::size_t first_cell) {
  constexpr std::size_t kRowsInView = 50, kCellsInView = 120;
  for (std::size_t r = top; r < std::min(rows.RowCount(), top + kRowsInView); ++r) {
    velliper::TextRows::Place begin = rows.CharacterAtCell(r, first_cell);
    velliper::TextRows::Place end = rows.CharacterAtCell(r, first_cell + kCellsInView);
    std::size_t cell = begin.cell;
    for (std::size_t i = begin.offset; i < end.offset; ++i) {
      if ((static_cast<unsigned char>(rows.text()[i]) & 0xC0) != 0x80) {
        cell += rows.CellsAt(i, cell);
      }
    }
    benchmark::DoNotOptimize(cell);
  }
  benchmark::DoNotOptimize(rows.CellOf(rows.RowAt(top).begin));
}

void BM_ScreenfulAtTheEndOfA20MBLine(benchmark::State& state) {
  velliper::TextRows rows;
  rows.SetColumns(state.range(0));
  rows.SetText(LongLine());
  const std::size_t top = rows.RowCount() > 50 ? rows.RowCount() - 50 : 0;
  const std::size_t first_cell =
      state.range(0) == 0 ? rows.CellOf(LongLine().size()) - 100 : 0;  // scrolled to its end
  for (auto _ : state) Screenful(rows, top, first_cell);
}

void BM_ScreenfulAtTheTopOfAShortAsciiText(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "A short line of ASCII text, as in a small page.\r\n";
  velliper::TextRows rows;
  rows.SetColumns(state.range(0));
  rows.SetText(text);
  for (auto _ : state) Screenful(rows, 0, 0);
}

// Save of the 20 MB line wrapped at 80 columns: its pane lines and the writer.
void BM_SaveLongLineWrapped(benchmark::State& state) {
  velliper::TextRows rows;
  rows.SetColumns(80);
  rows.SetText(LongLine());
  const std::string path = velliper::bench::TempPath("velliper-rows-bench.out");
  for (auto _ : state) {
    auto result = velliper::WriteTextFile(path, velliper::PaneLines(rows));
    if (result.stage != velliper::WriteResult::Stage::kWritten) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LongLine().size()));
  std::remove(path.c_str());
}

void BM_FwriteOfTheLongLine(benchmark::State& state) {
  const std::string path = velliper::bench::TempPath("velliper-rows-bench.out");
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(LongLine().data(), 1, LongLine().size(), file);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LongLine().size()));
  std::remove(path.c_str());
}

BENCHMARK(BM_RowsOfMixedText)->Arg(80)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8CheckOfMixedText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrCountOfLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenfulAtTheEndOfA20MBLine)->Arg(0)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenfulAtTheTopOfAShortAsciiText)->Arg(0)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLongLineWrapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteOfTheLongLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
