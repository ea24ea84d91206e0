// The command line's --dump over 200 local pages of about 100 KB with scripts,
// from loopback: pages per second and the peak memory of all its processes,
// for one page alone and at 1, 4 and 8 jobs; beside Chromium's --dump-dom,
// one process per page at the same parallelism, and beside one headless
// Chromium that reuses its tabs over its DevTools protocol
// (bench/chromium_tabs.py), where Debian's chromium and python3-websocket
// are there. A 2,000-page run beside the 200-page one shows that memory
// stays bounded. Each view of a 20 MB page of scripts alone, beside
// Chromium's --dump-dom of it: the whole time of each. Run under a display.
#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inputs.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using velliper::test::LoopbackServer;

// Debian's own, which python3-websocket is for.
constexpr const char* kDebianPython = "/usr/bin/python3";

bool Quick() {
  return std::getenv("VELLIPER_BENCH_QUICK") != nullptr;
}

// The pages, and lists of their addresses: `count` addresses over the pages,
// each address once (a query tells the repeats apart).
class Site {
 public:
  static constexpr int kPages = 200;

  Site() {
    for (int i = 0; i < Pages(); ++i) {
      std::string body;
      for (int p = 0; body.size() < 100000; ++p) {
        body += "<p>Paragraph " + std::to_string(p) + " of page " + std::to_string(i) + ": ";
        for (int w = 0; w < 8; ++w) body += "lorem ipsum dolor sit amet ";
        body += "</p>\n";
      }
      server_.Serve("/p" + std::to_string(i),
                    {200, "text/html",
                     "<html><head><title>Page " + std::to_string(i) + "</title><script>var n = " +
                         std::to_string(i) + ";</script></head><body><h1>Page</h1>" + body +
                         "<script>document.body.insertAdjacentHTML('beforeend',"
                         " '<div id=\"done\">' + n + '</div>');</script></body></html>",
                     "", false});
    }
  }

  static int Pages() { return Quick() ? 8 : kPages; }

  std::vector<std::string> Addresses(int count) const {
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i) {
      addresses.push_back(server_.Url("/p" + std::to_string(i % Pages())) + "?" +
                          std::to_string(i));
    }
    return addresses;
  }

  // The views benchmark's page of scripts, served from its first use.
  std::string ScriptPage() {
    if (!script_page_) {
      server_.Serve(
          "/scripts",
          {200, "text/html", velliper::bench::ScriptHeavyPage(velliper::bench::Scaled(20u << 20)),
           "", false});
      script_page_ = true;
    }
    return server_.Url("/scripts");
  }

  std::string List(int count) const {
    const std::string path = velliper::bench::TempPath("dump-list-" + std::to_string(count));
    std::ofstream list(path);
    for (const std::string& address : Addresses(count)) list << address << '\n';
    return path;
  }

 private:
  LoopbackServer server_;
  bool script_page_ = false;
};

Site& TheSite() {
  static Site site;
  return site;
}

// The proportional set size of every process that descends from this one:
// shared pages counted once over all of them.
long DescendantsPss() {
  long total = 0;
  for (pid_t pid : velliper::test::DescendantsNamed("")) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long kilobytes = 0;
    while (rollup >> key) {
      if (key == "Pss:") {
        rollup >> kilobytes;
        total += kilobytes * 1024;
        break;
      }
    }
  }
  return total;
}

struct Measure {
  double seconds = 0;
  long peak_bytes = 0;
  bool ok = true;
};

// Runs the commands, `parallel` at a time, to their end, while the server
// answers; samples the memory of every process meanwhile.
Measure Run(const std::vector<std::vector<std::string>>& commands, std::size_t parallel) {
  struct Running {
    GSubprocess* process;
    bool done = false;
  };
  Measure measure;
  std::vector<std::unique_ptr<Running>> running;
  std::size_t next = 0;
  std::size_t finished = 0;
  auto start_next = [&] {
    std::vector<const char*> argv;
    for (const std::string& argument : commands[next]) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    ++next;
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_newv(
        argv.data(),
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
        &error);
    if (process == nullptr) {
      std::cerr << error->message << '\n';
      g_error_free(error);
      measure.ok = false;
      ++finished;
      return;
    }
    running.push_back(std::make_unique<Running>(Running{process}));
    g_subprocess_wait_check_async(
        process, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* ran = static_cast<Running*>(data);
          ran->done = true;
          g_subprocess_wait_check_finish(G_SUBPROCESS(source), result, nullptr);
        },
        running.back().get());
  };
  const Clock::time_point start = Clock::now();
  while (next < commands.size() && next < parallel) start_next();
  // Sampled on a thread of its own: a sample reads the memory maps of every
  // process, which on the main loop kept the server from its pages (at 8
  // jobs a third of the run went to it).
  std::atomic<bool> sampling{true};
  std::atomic<long> peak{0};
  std::thread sampler([&] {
    while (sampling) {
      peak = std::max(peak.load(), DescendantsPss());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  while (finished < commands.size()) {
    g_main_context_iteration(nullptr, TRUE);
    std::size_t ended = 0;
    for (auto& ran : running) {
      if (ran->done && ran->process != nullptr) {
        if (g_subprocess_get_exit_status(ran->process) != 0) measure.ok = false;
        g_object_unref(ran->process);
        ran->process = nullptr;
        ++ended;
      }
    }
    finished += ended;
    for (; ended > 0 && next < commands.size(); --ended) start_next();
  }
  measure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sampling = false;
  sampler.join();
  measure.peak_bytes = peak;
  return measure;
}

void Report(benchmark::State& state, const Measure& measure, int pages, int jobs) {
  if (!measure.ok) state.SkipWithError("a run failed");
  state.SetIterationTime(measure.seconds);
  state.counters["pages_per_s"] = pages / measure.seconds;
  state.counters["peak_MB"] = static_cast<double>(measure.peak_bytes) / (1 << 20);
  state.counters["MB_per_job"] = static_cast<double>(measure.peak_bytes) / (1 << 20) / jobs;
}

std::string ProgramPath() {
  return VELLIPER_PROGRAM;
}

void BM_VelliperDump(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const int pages = std::max(1, static_cast<int>(state.range(1)) / (Quick() ? 100 : 1));
  const std::string list = TheSite().List(pages);
  for (auto _ : state) {
    Report(
        state,
        Run({{ProgramPath(), "--dump", "-q", "--jobs=" + std::to_string(jobs), "--urls=" + list}},
            1),
        pages, jobs);
  }
}

void BM_ChromiumDumpDom(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const int pages = std::min(Site::Pages(), static_cast<int>(state.range(1)));
  std::vector<std::vector<std::string>> commands;
  const std::string profile = velliper::bench::TempPath("chromium-dump-dom");
  int n = 0;
  for (const std::string& address : TheSite().Addresses(pages)) {
    // A profile each: processes at once cannot share one.
    commands.push_back({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                        "--user-data-dir=" + profile + "/" + std::to_string(n++), "--dump-dom",
                        address});
  }
  for (auto _ : state) {
    Report(state, Run(commands, static_cast<std::size_t>(jobs)), pages, jobs);
  }
  std::filesystem::remove_all(profile);
}

void BM_ChromiumTabs(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const std::string list = TheSite().List(Site::Pages());
  for (auto _ : state) {
    Report(
        state,
        Run({{kDebianPython, VELLIPER_CHROMIUM_TABS, "chromium", list, std::to_string(jobs)}}, 1),
        Site::Pages(), jobs);
  }
}

// One view of the page of scripts, from the start of the run to its end.
void VelliperScriptPage(benchmark::State& state, const std::string& view) {
  const std::string url = TheSite().ScriptPage();
  for (auto _ : state) {
    Report(state, Run({{ProgramPath(), "--dump", "-q", "--views=" + view, url}}, 1), 1, 1);
  }
}

void BM_ChromiumScriptPage(benchmark::State& state) {
  const std::string url = TheSite().ScriptPage();
  const std::string profile = velliper::bench::TempPath("chromium-script-page");
  for (auto _ : state) {
    Report(state,
           Run({{"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                 "--user-data-dir=" + profile, "--dump-dom", url}},
               1),
           1, 1);
  }
  std::filesystem::remove_all(profile);
}

bool HaveChromium() {
  const bool chromium = !Quick() && std::system("command -v chromium >/dev/null 2>&1") == 0;
  if (!chromium)
    std::cerr << "chromium is not there (or a quick run): its benchmarks are left out\n";
  return chromium;
}

bool HaveWebsocket() {
  const bool websocket =
      std::system((std::string(kDebianPython) + " -c 'import websocket' 2>/dev/null").c_str()) == 0;
  if (!websocket)
    std::cerr << "python3-websocket is not there: the tab-reusing Chromium is left out\n";
  return websocket;
}

// One run of `function` for each set of arguments: a run takes seconds.
void Register(const char* name, void (*function)(benchmark::State&),
              const std::vector<std::vector<int64_t>>& runs) {
  for (const std::vector<int64_t>& arguments : runs) {
    benchmark::RegisterBenchmark(name, function)
        ->Args(arguments)
        ->ArgNames({"jobs", "pages"})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
}

void Register() {
  const std::vector<std::vector<int64_t>> jobs = {
      {1, Site::kPages}, {4, Site::kPages}, {8, Site::kPages}};
  // One page alone: a run's own start beside Chromium's.
  std::vector<std::vector<int64_t>> velliper = {{1, 1}};
  velliper.insert(velliper.end(), jobs.begin(), jobs.end());
  std::vector<std::vector<int64_t>> dump_dom = velliper;
  velliper.push_back({4, 10 * Site::kPages});
  velliper.push_back({8, 10 * Site::kPages});
  Register("BM_VelliperDump", BM_VelliperDump, velliper);
  for (const char* view : {"source", "html", "noscripts", "text"}) {
    benchmark::RegisterBenchmark((std::string("BM_VelliperScriptPage/") + view).c_str(),
                                 VelliperScriptPage, std::string(view))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
  if (!HaveChromium()) return;
  benchmark::RegisterBenchmark("BM_ChromiumScriptPage", BM_ChromiumScriptPage)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  Register("BM_ChromiumDumpDom", BM_ChromiumDumpDom, dump_dom);
  if (HaveWebsocket()) Register("BM_ChromiumTabs", BM_ChromiumTabs, jobs);
}

const bool registered = (Register(), true);

}  // namespace
