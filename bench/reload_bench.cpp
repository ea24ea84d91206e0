// One window loading a 50 MB markup page five times in a row, reading the
// HTML view, or the Text view, each time: every load must finish, each in a
// page process of its own after the first. The page has no list items, whose images and
// numbering alone keep the engine's load of it going for many minutes.
// Run under a display (xvfb-run). For runs beside it:
// VELLIPER_BENCH_KEEP_PROCESS=1 keeps one page process for every load, as the
// engine does, and `Malloc=1` gives the page's process the system allocator
// instead of the engine's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "core/views.h"
#include "inputs.h"
#include "support/connection.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/wait.h"
#include "window/main_private.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_LoadFiveTimes(benchmark::State& state) {
  const std::string page =
      velliper::bench::MarkupPage(velliper::bench::Scaled(std::size_t{50} << 20), false);
  velliper::test::LoopbackServer server;
  server.Serve("/page", {200, "text/html; charset=utf-8", page, "", false});
  server.Serve("/start", {200, "text/html", "<html><body>idle</body></html>", "", false});
  velliper::MainOptions options;
  options.start_page = server.Url("/start");
  options.session = velliper::browser::Session::kEphemeral;
  auto window = std::make_unique<velliper::TVelliperMain>(options);
  window->present();
  int completed = 0;
  int shown = 0;
  velliper::test::ScopedConnection completing(
      window->ForTests().WebBrowser1.signal_document_complete().connect([&] { ++completed; }));
  velliper::test::ScopedConnection showing(
      window->signal_extraction_done().connect([&] { ++shown; }));
  int stopped = 0;
  velliper::test::ScopedConnection stopping(
      window->ForTests().WebBrowser1.signal_page_stopped().connect([&] { ++stopped; }));
  velliper::test::WaitUntil([&] { return shown > 0; });
  const auto view = static_cast<std::size_t>(state.range(0));
  window->ForTests().Tab(view).set_active(true);
  // Every load shows the view the first showed; the HTML view holds most of the page.
  const std::size_t least = view == velliper::evHTML ? page.size() / 2 : 1;
  std::size_t first_shown = 0;
  // The engine's own behaviour, for a run beside ours: one page process for all.
  if (std::getenv("VELLIPER_BENCH_KEEP_PROCESS") != nullptr) {
    window->ForTests().WebBrowser1.SetProcessRenewalBytes(std::numeric_limits<std::size_t>::max());
  }

  constexpr int kLoads = 5;
  int finished = 0;
  std::set<pid_t> processes;  // the page processes that showed a load
  double slowest = 0;
  for (auto _ : state) {
    for (int load = 0; load < kLoads; ++load) {
      const int completed_before = completed;
      const auto start = Clock::now();
      window->ForTests().WebBrowser1.Navigate(server.Url("/page"));
      // A load that has not finished in five minutes is taken as hung.
      const int stopped_before = stopped;
      if (!velliper::test::WaitUntil(
              [&] { return completed > completed_before || stopped > stopped_before; },
              std::chrono::minutes(5))) {
        state.SkipWithError(("load " + std::to_string(load + 1) + " did not finish").c_str());
        break;
      }
      if (stopped > stopped_before) {
        state.SkipWithError(
            ("load " + std::to_string(load + 1) + ": its page process stopped").c_str());
        break;
      }
      const int shown_before = shown;
      velliper::test::WaitUntil([&] { return shown > shown_before; }, std::chrono::minutes(5));
      const std::size_t size = window->ForTests().memSource.Text().size();
      if (first_shown == 0) first_shown = size;
      if (size < least || size != first_shown) {
        state.SkipWithError(("load " + std::to_string(load + 1) + " showed no view").c_str());
        break;
      }
      ++finished;
      for (pid_t pid : velliper::test::DescendantsNamed("WebKitWebProcess")) processes.insert(pid);
      slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  state.counters["loads_finished"] = finished;
  state.counters["page_processes"] = static_cast<double>(processes.size());
  state.counters["slowest_load_and_view_s"] = slowest;
  state.counters["page_MB"] = static_cast<double>(page.size()) / 1e6;
}
BENCHMARK(BM_LoadFiveTimes)
    ->Arg(velliper::evHTML)
    ->Arg(velliper::evText)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
