// Program entry: the command line, the application object, the default error
// report, the main loop; or, for --dump, the pages' views without the window.
#include <glibmm/exceptionhandler.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/init.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/dump_run.h"
#include "batch/reader_process.h"
#include "core/identity.h"
#include "platform/start_address.h"
#include "platform/virtual_display.h"
#include "window/error_report.h"
#include "window/main.h"

namespace {

// The toolkit, on the display: false, said, when there is none.
bool OpenToolkit() {
  // The window's class on X11, which the desktop entry names.
  Glib::set_prgname(velliper::kProgramName);
  if (!gtk_init_check()) {
    std::cerr << "velliper: cannot open a display\n";
    return false;
  }
  Glib::set_application_name(velliper::kApplicationTitle);
  return true;
}

// Nothing --dump reads is drawn on a screen: neither the toolkit nor the
// engine sets up GL, which cost each run and each page's process more time
// than any drawing saves (under a virtual display GL is drawn by the CPU
// anyway). A setting of the user's own stays.
void DrawWithoutGl() {
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  if (gtk_get_major_version() == 4 && gtk_get_minor_version() < 16) {
    g_setenv("GDK_DEBUG", "gl-disable", FALSE);
  } else {
    g_setenv("GDK_DISABLE", "gl", FALSE);
  }
}

// --dump: no window; a display of its own where there is none.
int Dump(const velliper::DumpOptions& options, std::vector<std::string> arguments) {
  using namespace velliper;
  std::string error;
  const std::optional<int> reader_jobs = TakeReaderJobs(error);
  if (!error.empty()) {
    std::cerr << "velliper: " << error << '\n';
    return kDumpStopped;
  }
  platform::VirtualDisplay virtual_display;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (!virtual_display.Start(error)) {
      std::cerr << "velliper: " << error << '\n';
      return kDumpStopped;
    }
  }
  DrawWithoutGl();
  if (!OpenToolkit()) return kDumpStopped;
  Gtk::init_gtkmm_internals();
  if (reader_jobs) return RunReaderProcess(options, *reader_jobs);
  return RunDump(options, std::move(arguments));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velliper;

  std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine command_line = ParseCommandLine(arguments);
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      std::cout << HelpText();
      return 0;
    case CommandLine::Action::kVersion:
      std::cout << VersionText(VELLIPER_VERSION);
      return 0;
    case CommandLine::Action::kUsageError:
      std::cerr << command_line.error << '\n';
      return 2;
    case CommandLine::Action::kDump: {
      DumpOptions dump = command_line.dump;
      if (std::optional<std::string> error = ResolveAutoShard(dump, std::getenv)) {
        std::cerr << *error << '\n';
        return 2;
      }
      return Dump(dump, std::move(arguments));
    }
    case CommandLine::Action::kRun:
      break;
  }
  MainOptions options;
  if (command_line.address) options.start_page = platform::StartAddress(*command_line.address);

  // Checked here so that a missing display gives a clear message and exit code 1.
  if (!OpenToolkit()) return 1;
  auto app = Gtk::Application::create(kApplicationId, Gio::Application::Flags::NON_UNIQUE);

  // An exception escaping any signal handler reaches the default error report.
  Glib::add_exception_handler(
      [&app] { ShowErrorReport(app->get_active_window(), CurrentExceptionMessage()); });

  // Built before the application registers on the session bus, so that the
  // engine's processes start, and load the start page, meanwhile.
  std::unique_ptr<TVelliperMain> window;
  try {
    window = std::make_unique<TVelliperMain>(options);
  } catch (...) {
    std::cerr << "velliper: cannot build the main window: " << CurrentExceptionMessage() << '\n';
    return 1;
  }
  app->signal_activate().connect([&] {
    app->add_window(*window);
    window->present();
  });

  // The arguments are the program's own, read above.
  return app->run();
}
