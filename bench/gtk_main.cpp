// The main of benchmarks that open windows: the toolkit first, then the runs.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// VELLIPER_BENCH_SYSTEM_ALLOCATOR=1: the benchmark's own process (the
// window's) on the system allocator, its page processes on the engine's.
// The engine reads its switch before main, so the process starts itself
// again with it set, and clears it for the processes it starts.
void RestartOnTheSystemAllocatorIfAsked(char** argv) {
  constexpr const char* kAsked = "VELLIPER_BENCH_SYSTEM_ALLOCATOR";
  constexpr const char* kRestarted = "VELLIPER_BENCH_RESTARTED";
  if (std::getenv(kRestarted) != nullptr) {
    unsetenv(kRestarted);
    unsetenv("Malloc");
    return;
  }
  if (std::getenv(kAsked) == nullptr) return;
  setenv("Malloc", "1", 1);
  setenv(kRestarted, "1", 1);
  execv("/proc/self/exe", argv);
  std::abort();  // asked for and not done: no figures of the wrong kind
}

}  // namespace

int main(int argc, char** argv) {
  RestartOnTheSystemAllocatorIfAsked(argv);
  gtk_init();
  Gtk::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
