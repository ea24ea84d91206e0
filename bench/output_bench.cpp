// Saving the pane: pane lines, cutting and the writer, against one fwrite of
// the same bytes; and the pane's own display lines against the text widget's
// display-line walk. Run under a display (xvfb-run) for the widget's part.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "inputs.h"
#include "output/pane_lines.h"
#include "output/text_file_writer.h"
#include "text/text_rows.h"

namespace {

const std::string& Pane(std::size_t megabytes) {
  static const std::string twenty = [] {
    // The pane's text: lines ending in CR LF, as the views leave them.
    std::string markup = velliper::bench::MarkupPage(velliper::bench::Scaled(20 << 20));
    std::string text;
    text.reserve(markup.size() + markup.size() / 20);
    for (char c : markup) {
      if (c == '\n') text += '\r';
      text += c;
    }
    return text;
  }();
  static const std::string five = twenty.substr(0, velliper::bench::Scaled(5 << 20));
  return megabytes == 20 ? twenty : five;
}

// The file bytes of the pane without wrapping: the same as the text with a CR LF at the end.
void BM_SavePaneNoWrap(benchmark::State& state) {
  velliper::TextRows rows;
  rows.SetText(Pane(20));
  std::string path = velliper::bench::TempPath("velliper-bench.out");
  for (auto _ : state) {
    auto result = velliper::WriteTextFile(path, velliper::PaneLines(rows));
    if (result.stage != velliper::WriteResult::Stage::kWritten) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Pane(20).size()));
  std::remove(path.c_str());
}

void BM_OneFwrite(benchmark::State& state) {
  const std::string& bytes = Pane(20);
  std::string path = velliper::bench::TempPath("velliper-bench.out");
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  std::remove(path.c_str());
}

// Display lines of a 5 MB pane, 80 columns wide.
void BM_PaneLinesWrapped(benchmark::State& state) {
  velliper::TextRows rows;
  rows.SetText(Pane(5));
  for (auto _ : state) {
    rows.SetColumns(80);
    benchmark::DoNotOptimize(velliper::PaneLines(rows));
    rows.SetColumns(0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Pane(5).size()));
}

// The text widget's own walk: a wrapping GtkTextView of the same text, laid
// out at a width of about 80 columns, stepped from display line to display line.
void BM_TextViewDisplayLineWalk(benchmark::State& state) {
  if (!gtk_init_check()) {
    state.SkipWithError("no display");
    return;
  }
  GtkWidget* window = gtk_window_new();
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_CHAR);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
  gtk_widget_set_size_request(view, 640, 400);
  gtk_window_set_child(GTK_WINDOW(window), view);
  gtk_window_present(GTK_WINDOW(window));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  gtk_text_buffer_set_text(buffer, Pane(5).data(), static_cast<int>(Pane(5).size()));
  std::size_t lines = 0;
  for (auto _ : state) {
    GtkTextIter iter;
    gtk_text_buffer_get_start_iter(buffer, &iter);
    lines = 1;
    while (gtk_text_view_forward_display_line(GTK_TEXT_VIEW(view), &iter)) ++lines;
  }
  state.counters["display_lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Pane(5).size()));
  gtk_window_destroy(GTK_WINDOW(window));
}

BENCHMARK(BM_SavePaneNoWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneLinesWrapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextViewDisplayLineWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
