// The views of a 5 MB page from loopback, in the real window: the page's
// load beside a headless Chromium's of the same page (where chromium is
// there), the time the engine takes to answer a read, against the time from
// its answer to the pane holding the text. Run under a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/file_io.h"
#include "core/views.h"
#include "extract/source_file.h"
#include "extract/view_text.h"
#include "inputs.h"
#include "support/connection.h"
#include "support/loopback_server.h"
#include "support/wait.h"
#include "window/main_private.h"

namespace {

using Clock = std::chrono::steady_clock;
using velliper::TVelliperMain;
namespace browser = velliper::browser;

// A figure of /proc/self/status in bytes: "VmRSS:" (resident now) or
// "VmHWM:" (the peak of resident memory).
long StatusBytes(const std::string& wanted) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kilobytes = 0;
  while (status >> key) {
    if (key == wanted) {
      status >> kilobytes;
      break;
    }
  }
  return kilobytes * 1024;
}

// Starts the peak over from the memory resident now.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Seconds a headless Chromium takes to load `address` and write its DOM,
// less those it takes for an empty page: its load of the page, beside ours.
// The server answers from this main loop meanwhile. 0 without Chromium.
double ChromiumLoadSeconds(const std::string& address) {
  if (std::getenv("VELLIPER_BENCH_QUICK") != nullptr ||
      std::system("command -v chromium >/dev/null 2>&1") != 0)
    return 0;
  const std::string profile = velliper::bench::TempPath("views-bench-chromium");
  auto run = [&](const std::string& url) {
    const char* argv[] = {"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                          nullptr,    "--dump-dom", url.c_str(),    nullptr};
    const std::string data_dir = "--user-data-dir=" + profile;
    argv[4] = data_dir.c_str();
    const Clock::time_point start = Clock::now();
    GSubprocess* process = g_subprocess_newv(
        argv,
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
        nullptr);
    if (process == nullptr) return 0.0;
    bool done = false;
    g_subprocess_wait_async(
        process, nullptr,
        [](GObject*, GAsyncResult*, gpointer ended) { *static_cast<bool*>(ended) = true; }, &done);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    g_object_unref(process);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  run("about:blank");  // the profile made, once
  const double empty = run("about:blank");
  const double page = run(address);
  std::filesystem::remove_all(profile);
  return std::max(0.0, page - empty);
}

struct Fixture {
  Fixture() {
    // VELLIPER_BENCH_PAGE_MB sets another size; VELLIPER_BENCH_PAGE=mixed a
    // page mostly outside ASCII (Chinese, emoji, accents) instead of markup,
    // =scripts one whose bytes are mostly in scripts.
    // The markup has no list items, with which the engine's load of a page
    // of 10 MB and more often outlasted the wait below.
    const char* megabytes = std::getenv("VELLIPER_BENCH_PAGE_MB");
    const std::size_t size = velliper::bench::Scaled(
        static_cast<std::size_t>(megabytes ? std::atoi(megabytes) : 5) << 20);
    const char* kind = std::getenv("VELLIPER_BENCH_PAGE");
    const std::string page_kind = kind != nullptr ? kind : "";
    page = page_kind == "mixed"
               ? "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre>" +
                     velliper::bench::MixedPaneText(size) + "</pre></body></html>"
           : page_kind == "scripts" ? velliper::bench::ScriptHeavyPage(size)
                                    : velliper::bench::MarkupPage(size, false);
    server.Serve("/page", {200, "text/html; charset=utf-8", page, "", false});
    server.Serve("/start", {200, "text/html", "<html><body>idle</body></html>", "", false});
    velliper::MainOptions options;
    options.start_page = server.Url("/start");
    options.session = browser::Session::kEphemeral;
    window = std::make_unique<TVelliperMain>(options);
    window->present();
    int shown = 0;
    velliper::test::ScopedConnection counting(
        window->signal_extraction_done().connect([&shown] { ++shown; }));
    velliper::test::WaitUntil([&] { return shown > 0; });
    start_idle = StatusBytes("VmRSS:");
    window->ForTests().Tab(velliper::evText).set_active(true);  // the cheapest view while loading
    int completed = 0;
    auto connection = window->ForTests().WebBrowser1.signal_document_complete().connect(
        [&completed] { ++completed; });
    const Clock::time_point load_start = Clock::now();
    window->ForTests().WebBrowser1.Navigate(server.Url("/page"));
    // Under a virtual display the engine takes many seconds to lay out the page.
    velliper::test::WaitUntil([&] { return completed > 0; }, std::chrono::seconds(180));
    load_seconds = std::chrono::duration<double>(Clock::now() - load_start).count();
    connection.disconnect();
    if (completed == 0) {
      std::fprintf(stderr, "the page did not load\n");
      std::abort();
    }
    // The engine draws the page a while after it completes.
    velliper::test::RunFor(std::chrono::milliseconds(500));
    load_peak = StatusBytes("VmHWM:");
    page_idle = StatusBytes("VmRSS:");
    chromium_load_seconds = ChromiumLoadSeconds(server.Url("/page"));
  }

  std::string page;
  velliper::test::LoopbackServer server;
  std::unique_ptr<TVelliperMain> window;
  long start_idle = 0;      // idle on a small start page
  long load_peak = 0;       // the peak up to the page's load
  long page_idle = 0;       // idle once the page is loaded and drawn
  double load_seconds = 0;  // from the request to the document's completion
  double chromium_load_seconds = 0;
};

// Short names of the views for the counters.
constexpr const char* kViewKeys[] = {"source", "html", "noscripts", "text"};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The engine's part: from the request to its answer.
void BM_EngineRead(benchmark::State& state) {
  Fixture& f = Shared();
  auto property = state.range(0) == velliper::evText ? velliper::RootProperty::kOuterText
                                                     : velliper::RootProperty::kOuterHtml;
  for (auto _ : state) {
    bool answered = false;
    auto start = Clock::now();
    f.window->ForTests().WebBrowser1.ReadRootElement(property,
                                                     [&](velliper::RootRead) { answered = true; });
    velliper::test::WaitUntil([&] { return answered; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetLabel(state.range(0) == velliper::evText ? "outerText" : "outerHTML");
}

// The engine's part of the source view: the main resource written to the file.
void BM_EngineSaveSource(benchmark::State& state) {
  Fixture& f = Shared();
  velliper::UniqueFd folder(
      ::open(f.window->ForTests().TempFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (auto _ : state) {
    bool saved = false;
    auto start = Clock::now();
    f.window->ForTests().WebBrowser1.SaveSource(folder.get(), velliper::kSourceFileName,
                                                [&](browser::SourceSave) { saved = true; });
    velliper::test::WaitUntil([&] { return saved; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// Ours: from the engine's answer to the pane holding the text, as each view does it.
void BM_AnswerToPane(benchmark::State& state) {
  Fixture& f = Shared();
  const auto view = static_cast<velliper::TExtractionView>(state.range(0));
  std::string answer, character_set;
  std::string path = f.window->ForTests().TempFolder() + "/" + velliper::kSourceFileName;
  velliper::UniqueFd folder(
      ::open(f.window->ForTests().TempFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (view == velliper::evSource) {
    bool saved = false;
    f.window->ForTests().WebBrowser1.SaveSource(folder.get(), velliper::kSourceFileName,
                                                [&](browser::SourceSave save) {
                                                  character_set = save.character_set;
                                                  saved = true;
                                                });
    velliper::test::WaitUntil([&] { return saved; });
  } else {
    auto property = view == velliper::evText ? velliper::RootProperty::kOuterText
                                             : velliper::RootProperty::kOuterHtml;
    f.window->ForTests().WebBrowser1.ReadRootElement(
        property, [&](velliper::RootRead read) { answer = read.text; });
    velliper::test::WaitUntil([&] { return !answer.empty(); });
  }
  for (auto _ : state) {
    f.window->ForTests().memSource.Clear();
    auto start = Clock::now();
    if (view == velliper::evSource) {
      velliper::SourceFile file = velliper::ReadSourceFile(path);
      f.window->ForTests().memSource.SetText(
          velliper::SourceViewText(std::move(file.bytes), character_set).text);
    } else {
      f.window->ForTests().memSource.AddLine(
          velliper::ElementViewOf(view, {velliper::RootRead::Status::kOk, answer, {}}, false).text);
    }
    f.window->ForTests().memSource.ResetCaret();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetLabel(velliper::kViews[view].caption);
}

// Peak memory while the real window shows each view of the page in turn:
// each view's own peak above the program idle with the page loaded and the
// pane empty (below it where the engine gives back an earlier view's memory
// meanwhile); the highest of them above the program idle with the page
// loaded; and above the program idle before the page was loaded (which takes
// in what the engine holds to load and draw it).
void BM_PeakMemoryOfTheViews(benchmark::State& state) {
  Fixture& f = Shared();
  const auto page = static_cast<double>(f.page.size());
  long views_peak = 0;
  // The peak above idle of `show` until it sets `done`, with the pane emptied first.
  auto peak_of = [&](const std::function<void()>& show, const bool& done) {
    f.window->ForTests().memSource.Clear();
    velliper::test::RunFor(std::chrono::milliseconds(300));
    const long idle = StatusBytes("VmRSS:");
    ResetPeak();
    show();
    velliper::test::WaitUntil([&] { return done; }, std::chrono::seconds(60));
    const long peak = StatusBytes("VmHWM:");
    return std::pair{peak, static_cast<double>(peak - idle) / page};
  };
  for (auto _ : state) {
    // What the engine frees late serves the next read, so the order counts:
    // the views it reads first, then the engine's call that hands over the
    // page's bytes, alone, then the source view, which makes that call again
    // and so shows what the program adds to it.
    for (int view :
         {velliper::evHTML, velliper::evHTMLNoScripts, velliper::evText, velliper::evSource}) {
      if (view == velliper::evSource) {
        bool answered = false;
        auto bare_call = [&] {
          webkit_web_resource_get_data(
              webkit_web_view_get_main_resource(f.window->ForTests().WebBrowser1.view()), nullptr,
              [](GObject* resource, GAsyncResult* result, gpointer done) {
                g_free(webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                           nullptr, nullptr));
                *static_cast<bool*>(done) = true;
              },
              &answered);
        };
        state.counters["times_page_engine_source_call"] = peak_of(bare_call, answered).second;
      }
      bool shown = false;
      velliper::test::ScopedConnection connection(
          f.window->signal_extraction_done().connect([&shown] { shown = true; }));
      const auto [peak, times] = peak_of(
          [&] { f.window->ForTests().Tab(static_cast<std::size_t>(view)).set_active(true); },
          shown);
      views_peak = std::max(views_peak, peak);
      state.counters[std::string("times_page_") + kViewKeys[view]] = times;
    }
  }
  state.counters["page_MB"] = page / 1e6;
  state.counters["load_s"] = f.load_seconds;
  if (f.chromium_load_seconds > 0) state.counters["chromium_load_s"] = f.chromium_load_seconds;
  state.counters["above_page_idle_MB"] = static_cast<double>(views_peak - f.page_idle) / 1e6;
  state.counters["times_page"] = static_cast<double>(views_peak - f.page_idle) / page;
  state.counters["times_page_from_start"] =
      static_cast<double>(std::max(views_peak, f.load_peak) - f.start_idle) / page;
}

// Peak memory of `changes` view changes made one right after another, above
// the program idle with the page loaded: a newer run lets the older ones go,
// so twenty cost about what one does.
void BM_PeakMemoryOfQuickViewChanges(benchmark::State& state) {
  Fixture& f = Shared();
  const auto changes = static_cast<int>(state.range(0));
  const int views[] = {velliper::evHTML, velliper::evText, velliper::evHTMLNoScripts};
  // Starting from the source view, each change shows a view the engine reads.
  int shown = 0;
  auto connection = f.window->signal_extraction_done().connect([&shown] { ++shown; });
  f.window->ForTests().Tab(velliper::evSource).set_active(true);
  velliper::test::WaitUntil([&] { return shown > 0; }, std::chrono::seconds(60));
  velliper::test::RunFor(std::chrono::milliseconds(500));
  ResetPeak();
  const long idle = StatusBytes("VmRSS:");
  for (auto _ : state) {
    shown = 0;
    for (int i = 0; i < changes; ++i) {
      f.window->ForTests().Tab(static_cast<std::size_t>(views[i % 3])).set_active(true);
    }
    velliper::test::WaitUntil([&] { return shown > 0; }, std::chrono::seconds(120));
    velliper::test::RunFor(std::chrono::milliseconds(500));
  }
  connection.disconnect();
  const long peak = StatusBytes("VmHWM:");
  state.counters["page_MB"] = static_cast<double>(f.page.size()) / 1e6;
  state.counters["peak_above_idle_MB"] = static_cast<double>(peak - idle) / 1e6;
}

BENCHMARK(BM_PeakMemoryOfTheViews)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryOfQuickViewChanges)
    ->Arg(1)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSaveSource)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRead)
    ->Arg(velliper::evHTML)
    ->Arg(velliper::evText)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerToPane)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
