// Printing the pane to PDF in the real window: a line of 400,000 characters
// and a text of 55 MB, with wrapping off, the longest time the main loop stood
// still during the job beside the job's time; and the same text laid out by
// Pango alone (a line at a time, wrapped at the same width), the reference.
// Run under a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs.h"
#include "support/wait.h"
#include "window/main_private.h"

namespace {

using Clock = std::chrono::steady_clock;

// range(0): 0 the long line, 1 the large text.
std::string Text(int which) {
  if (which == 0) return std::string(velliper::bench::Scaled(400000), 'y') + "\r\nend\r\n";
  std::string text;
  const std::size_t size = velliper::bench::Scaled(std::size_t{55} << 20);
  for (int i = 0; text.size() < size; ++i)
    text += "line " + std::to_string(i) + " of a long text, with some words on it\r\n";
  return text;
}

void BM_PrintToPdf(benchmark::State& state) {
  velliper::MainOptions options;
  options.start_page = "about:blank";
  options.session = velliper::browser::Session::kEphemeral;
  auto window = std::make_unique<velliper::TVelliperMain>(options);
  window->present();
  std::optional<Gtk::PrintOperation::Result> done;
  window->signal_print_done().connect([&](Gtk::PrintOperation::Result r) { done = r; });
  window->ForTests().memSource.SetWordWrap(false);
  window->ForTests().memSource.SetText(Text(static_cast<int>(state.range(0))));
  velliper::test::DrainEvents();
  const std::string pdf = velliper::bench::TempPath("print_bench.pdf");
  long longest_ms = 0;
  for (auto _ : state) {
    done.reset();
    velliper::test::MainLoopWatch watch;
    window->ForTests().PrintPane(Gtk::PrintOperation::Action::EXPORT, pdf);
    velliper::test::WaitUntil([&] { return done.has_value(); }, std::chrono::milliseconds(600000));
    longest_ms = std::max<long>(longest_ms, watch.Longest().count());
  }
  if (done != Gtk::PrintOperation::Result::APPLY) state.SkipWithError("the job did not finish");
  state.counters["longest_gap_ms"] = static_cast<double>(longest_ms);
  std::remove(pdf.c_str());
}

// The same lines laid out by Pango on an A4 PDF page's width, in the pane's font.
void BM_PangoAlone(benchmark::State& state) {
  const std::string text = Text(static_cast<int>(state.range(0)));
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(std::string_view(text).substr(at, end - at));
    at = end + 2;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create(nullptr, 595, 842);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Monospace 10");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, 523 * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
  long rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (std::string_view line : lines) {
      pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
      rows += pango_layout_get_line_count(layout);
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK(BM_PrintToPdf)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoAlone)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
