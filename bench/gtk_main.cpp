// The main of benchmarks that open windows: the toolkit first, then the runs.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

int main(int argc, char** argv) {
  gtk_init();
  Gtk::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
