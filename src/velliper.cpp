// Program entry: the command line, the application object, the default error
// report, the main loop.
#include <glibmm/exceptionhandler.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/address_completion.h"
#include "core/command_line.h"
#include "core/identity.h"
#include "window/error_report.h"
#include "window/main.h"

namespace {

// An address given on the command line: a file that is there opens as a
// file; anything else is completed as the address box completes it.
std::string StartAddress(const std::string& typed) {
  std::error_code error;
  if (typed.find(':') == std::string::npos && std::filesystem::exists(typed, error)) {
    const std::string path = std::filesystem::absolute(typed, error).lexically_normal();
    std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr),
                                                 &g_free);
    if (uri) return uri.get();
  }
  return velliper::CompleteAddress(typed);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velliper;

  const CommandLine command_line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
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
    case CommandLine::Action::kRun:
      break;
  }
  MainOptions options;
  if (command_line.address) options.start_page = StartAddress(*command_line.address);

  // The window's class on X11, which the desktop entry names.
  Glib::set_prgname(kProgramName);
  // Checked here so that a missing display gives a clear message and exit code 1.
  if (!gtk_init_check()) {
    std::cerr << "velliper: cannot open a display\n";
    return 1;
  }
  Glib::set_application_name(kApplicationTitle);
  auto app = Gtk::Application::create(kApplicationId, Gio::Application::Flags::NON_UNIQUE);

  // An exception escaping any signal handler reaches the default error report.
  Glib::add_exception_handler(
      [&app] { ShowErrorReport(app->get_active_window(), CurrentExceptionMessage()); });

  std::unique_ptr<TVelliperMain> window;
  bool build_failed = false;
  app->signal_activate().connect([&] {
    try {
      window = std::make_unique<TVelliperMain>(options);
      app->add_window(*window);
      window->present();
    } catch (...) {
      std::cerr << "velliper: cannot build the main window: " << CurrentExceptionMessage() << '\n';
      build_failed = true;
      app->quit();
    }
  });

  // The arguments are the program's own, read above.
  int status = app->run();
  return build_failed ? 1 : status;
}
