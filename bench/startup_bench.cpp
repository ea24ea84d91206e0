// The whole start of the program, from its process starting to its start
// page drawn, beside the least window with the same engine showing the same
// page. Run under a display (xvfb-run). The page itself says when it is drawn:
// two animation frames after its load, it asks the loopback server for
// /shown.
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/glib_ptr.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/wait.h"
#include "window/main_private.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStartPage =
    "<!DOCTYPE html><html><head><title>Start</title></head><body><h1>Start</h1>"
    "<p>A page of a few words, as a start page is.</p><script>"
    "addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>"
    "  fetch('/shown'))));"
    "</script></body></html>";

// Ends a started program and waits until it and every process it started
// (the engine's, which this process adopts) are gone.
void End(GSubprocess* process) {
  g_subprocess_send_signal(process, SIGTERM);
  g_subprocess_wait(process, nullptr, nullptr);
  velliper::test::WaitUntil([] {
    for (pid_t pid : velliper::test::DescendantsNamed("")) ::waitpid(pid, nullptr, WNOHANG);
    return velliper::test::DescendantsNamed("WebKit").empty();
  });
}

// The times from starting `command` (the start page's address is added) to
// its start page asked for and drawn; 0 when it was not drawn.
struct Times {
  double asked = 0;
  double shown = 0;
};

Times Start(velliper::test::LoopbackServer& server, std::vector<std::string> command) {
  command.insert(command.begin() + 1, server.Url("/start"));
  std::vector<const char*> argv;
  for (const std::string& argument : command) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const int asked_before = server.RequestsOf("/start");
  const int shown_before = server.RequestsOf("/shown");
  const auto start = Clock::now();
  const auto since_start = [&] {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  velliper::platform::GObjectPtr<GSubprocess> process(
      g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDERR_SILENCE, nullptr));
  if (!process) return {};
  Times times;
  const bool shown = velliper::test::WaitUntil([&] {
    if (times.asked == 0 && server.RequestsOf("/start") > asked_before) times.asked = since_start();
    return server.RequestsOf("/shown") > shown_before;
  });
  if (shown) times.shown = since_start();
  End(process.get());
  return times;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The two programs in turn, so that both meet the same state of the
// machine; the medians of each and their ratio.
void BM_StartBesideTheLeastWindow(benchmark::State& state) {
  // The engine's processes outlive the program by a moment; adopted, they
  // can be waited for, so that no start shares the machine with the last.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  velliper::test::LoopbackServer server;
  server.Serve("/start", {200, "text/html", kStartPage, "", false});
  server.Serve("/shown", {200, "text/plain", "", "", false});
  const int starts = std::getenv("VELLIPER_BENCH_QUICK") != nullptr ? 1 : 15;
  std::vector<double> least, ours, least_asked, ours_asked;
  for (auto _ : state) {
    for (int i = 0; i < starts; ++i) {
      const Times minimal =
          Start(server, {VELLIPER_MINIMAL_WINDOW, std::to_string(velliper::kStartWidth),
                         std::to_string(velliper::kStartHeight)});
      const Times program = Start(server, {VELLIPER_PROGRAM});
      if (minimal.shown == 0 || program.shown == 0) {
        return state.SkipWithError("a start page was not shown");
      }
      least.push_back(minimal.shown);
      ours.push_back(program.shown);
      least_asked.push_back(minimal.asked);
      ours_asked.push_back(program.asked);
    }
    state.SetIterationTime(Median(ours));
  }
  state.counters["least_window_ms"] = Median(least) * 1e3;
  state.counters["velliper_ms"] = Median(ours) * 1e3;
  state.counters["ratio"] = Median(ours) / Median(least);
  // Where the difference lies: before the start page is asked for, or after.
  state.counters["least_window_asked_ms"] = Median(least_asked) * 1e3;
  state.counters["velliper_asked_ms"] = Median(ours_asked) * 1e3;
}

BENCHMARK(BM_StartBesideTheLeastWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
