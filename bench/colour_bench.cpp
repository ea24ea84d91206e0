// The pane's HTML colours. The lexer's state over 50 MB of markup, as the
// idle slices find it, beside a memchr pass over the same text. Then one
// screenful of the pane drawn with colour and without, at the start and the
// middle of a 50 MB page and at the end of a 20 MB line, the draw function
// alone (the canvas's snapshot, no rendering to pixels).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>
#include <string.h>

#include <memory>
#include <string>

#include "inputs.h"
#include "support/find.h"
#include "support/wait.h"
#include "text/html_lexer.h"
#include "widgets/memo.h"

namespace {

const std::string& Page() {
  static const std::string page =
      velliper::bench::MarkupPage(velliper::bench::Scaled(std::size_t{50} << 20));
  return page;
}

void BM_ColourState(benchmark::State& state) {
  std::size_t points = 0;
  for (auto _ : state) {
    velliper::HtmlLexPoint point;
    points = 0;
    while (point.at < Page().size()) {
      point = velliper::LexHtml(Page(), point, point.at + (std::size_t{16} << 10), nullptr);
      ++points;
    }
    benchmark::DoNotOptimize(point);
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}

void BM_Memchr(benchmark::State& state) {
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    const char* at = Page().data();
    const char* end = at + Page().size();
    while (const void* hit = memchr(at, '<', static_cast<std::size_t>(end - at))) {
      ++count;
      at = static_cast<const char*>(hit) + 1;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}

// A pane in a window, its text laid out and its colour state found.
struct Pane {
  explicit Pane(std::string text) {
    window.set_default_size(900, 700);
    window.set_child(memo);
    window.present();
    memo.SetLineNumbers(true);
    memo.SetColouring(true);
    const std::size_t size = text.size();
    memo.SetText(std::move(text));
    velliper::test::WaitUntil([&] { return memo.ColouredTo(size); },
                              std::chrono::milliseconds(120000));
    velliper::test::DrainEvents();
    canvas = velliper::test::FindWidget<Gtk::DrawingArea>(memo);
  }
  ~Pane() { window.destroy(); }
  Gtk::Window window;
  velliper::Memo memo;
  Gtk::DrawingArea* canvas = nullptr;
};

// range(0): the place (0 the start, 1 the middle of the page, 2 the end of
// a long line); range(1): coloured or not.
void BM_Screenful(benchmark::State& state) {
  static std::unique_ptr<Pane> page, line;
  const bool long_line = state.range(0) == 2;
  std::unique_ptr<Pane>& pane = long_line ? line : page;
  if (!pane) {
    pane = std::make_unique<Pane>(
        long_line ? "<p class=\"x\">" +
                        std::string(velliper::bench::Scaled(std::size_t{20} << 20), 'a') + "</p>"
                  : Page());
  }
  velliper::Memo& memo = pane->memo;
  memo.SetColouring(state.range(1) == 1);
  memo.SetWordWrap(!long_line);
  const std::size_t at =
      state.range(0) == 0 ? 0 : memo.Text().size() - (long_line ? 1 : memo.Text().size() / 2);
  memo.SelectRange(at, at);
  velliper::test::DrainEvents();
  if (state.range(1) == 1 && !memo.ColouredTo(memo.Text().size())) {
    velliper::test::WaitUntil([&] { return memo.ColouredTo(memo.Text().size()); },
                              std::chrono::milliseconds(120000));
  }
  // The canvas's own snapshot: the draw function, its shaping and its
  // drawing recorded, without the frame around it.
  GtkWidget* canvas = GTK_WIDGET(pane->canvas->gobj());
  auto snapshot_of = GTK_WIDGET_GET_CLASS(canvas)->snapshot;
  for (auto _ : state) {
    GtkSnapshot* snapshot = gtk_snapshot_new();
    snapshot_of(canvas, snapshot);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    benchmark::DoNotOptimize(node);
    if (node) gsk_render_node_unref(node);
  }
}

BENCHMARK(BM_ColourState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memchr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screenful)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"place", "colour"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
