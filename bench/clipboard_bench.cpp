// Copy of 50 MB pasted into another program: the pane serving xclip, against
// xclip serving xclip (the other program's own speed), in one run. The
// longest stall of our main loop while it serves is reported beside.
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <gtkmm/window.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "inputs.h"
#include "platform/glib_ptr.h"
#include "support/texts.h"
#include "support/wait.h"
#include "widgets/memo.h"

namespace {

using namespace std::chrono_literals;

const std::string& Shared() {
  static const std::string text =
      velliper::test::MixedText(velliper::bench::Scaled(std::size_t{50} << 20));
  return text;
}

void BM_PaneServesXclip(benchmark::State& state) {
  Gtk::Window window;
  velliper::Memo memo;
  window.set_child(memo);
  window.present();
  memo.SetText(Shared());
  memo.SelectAll();
  memo.CopyToClipboard();
  velliper::test::DrainEvents();
  std::chrono::milliseconds stall{};
  for (auto _ : state) {
    // Its output goes where the other run's goes; the tests check the bytes.
    velliper::test::MainLoopWatch watch;
    GSubprocess* reader = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE, nullptr, "xclip",
                                           "-o", "-selection", "clipboard", nullptr);
    bool done = false;
    g_subprocess_wait_async(
        reader, nullptr,
        [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &done);
    velliper::test::WaitUntil([&] { return done; }, 120s);
    if (!g_subprocess_get_successful(reader)) state.SkipWithError("xclip failed");
    g_object_unref(reader);
    stall = std::max(stall, watch.Longest());
  }
  state.counters["main_loop_stall_ms"] = static_cast<double>(stall.count());
  // Ours no more: this process does not serve while it waits on xclip below.
  memo.get_clipboard()->unset_content();
  velliper::test::DrainEvents();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().size()));
}
BENCHMARK(BM_PaneServesXclip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XclipServesXclip(benchmark::State& state) {
  char path[] = "/tmp/velliper-clip-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  std::ofstream(path, std::ios::binary) << Shared();
  // In the foreground, so that this benchmark ends its own server and no other.
  velliper::platform::GObjectPtr<GSubprocessLauncher> launcher(
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                              G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
  g_subprocess_launcher_set_stdin_file_path(launcher.get(), path);
  velliper::platform::GObjectPtr<GSubprocess> server(
      g_subprocess_launcher_spawn(launcher.get(), nullptr, "xclip", "-quiet", "-i", "-selection",
                                  "clipboard", "-loops", "1000", nullptr));
  if (!server) state.SkipWithError("xclip cannot start");
  // Served once xclip has read the text and owns the selection.
  velliper::test::WaitUntil(
      [] { return std::system("timeout 5 xclip -o -selection clipboard > /dev/null 2>&1") == 0; },
      60s);
  for (auto _ : state) {
    if (std::system("xclip -o -selection clipboard > /dev/null") != 0) {
      state.SkipWithError("xclip failed");
    }
  }
  if (server) g_subprocess_force_exit(server.get());
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().size()));
}
BENCHMARK(BM_XclipServesXclip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
