// Program entry: the command line, the application object, the default error
// report, the main loop; or, for --dump, one view of a page without the window.
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/address_completion.h"
#include "core/command_line.h"
#include "core/identity.h"
#include "platform/virtual_display.h"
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

// --dump: the window's own view of the page, the window never shown. Writes
// the view with LF line ends, or as Save writes it with --crlf, and quits the
// program; `status` says how it ended.
void StartDump(velliper::TVelliperMain& window, const velliper::CommandLine& line,
               const Glib::RefPtr<Gtk::Application>& app, int& status) {
  using namespace velliper;
  const std::string address = *line.address;
  // The first end counts: a page that loads again after its view was written
  // (a script sending it elsewhere) writes nothing more.
  auto ended = std::make_shared<bool>(false);
  auto finish = [&app, &status, ended](int code, const std::string& message) {
    if (*ended) return;
    *ended = true;
    if (!message.empty()) std::cerr << message << '\n';
    status = code;
    app->quit();
  };
  window.Tab(line.view).set_active(true);
  window.WebBrowser1.signal_load_failed().connect(
      [finish, address](const std::string&, const std::string& reason) {
        finish(1, "velliper: " + address + ": " + reason);
      });
  window.signal_extraction_done().connect([&window, finish, ended, crlf = line.crlf] {
    // Runs before the page's document is there (the tab chosen above) are not it.
    if (*ended || !window.WebBrowser1.HasDocument() || window.WebBrowser1.IsLoading()) return;
    std::string text;
    if (crlf) {
      text = window.SavedText();
    } else {
      const std::string& pane = window.memSource.Text();
      text.reserve(pane.size());
      for (std::size_t i = 0; i < pane.size(); ++i) {
        if (pane[i] == '\r' && i + 1 < pane.size() && pane[i + 1] == '\n') continue;
        text += pane[i];
      }
    }
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    finish(std::cout ? 0 : 1, std::cout ? "" : "velliper: cannot write the view");
  });
  Glib::signal_timeout().connect_seconds_once(
      [finish, address, line] {
        finish(1, "velliper: " + address + ": no page within " +
                      std::to_string(line.timeout_seconds) + " s");
      },
      static_cast<unsigned>(line.timeout_seconds));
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
    case CommandLine::Action::kDump:
      break;
  }
  const bool dump = command_line.action == CommandLine::Action::kDump;
  MainOptions options;
  if (command_line.address) options.start_page = StartAddress(*command_line.address);
  // A dump leaves nothing of the page behind in the user's data.
  if (dump) options.session = browser::Session::kEphemeral;

  // A dump needs no display of the user's: one of its own where there is none.
  platform::VirtualDisplay virtual_display;
  if (dump && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::string error;
    if (!virtual_display.Start(error)) {
      std::cerr << "velliper: " << error << '\n';
      return 3;
    }
  }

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
  int dump_status = 1;
  app->signal_activate().connect([&] {
    try {
      window = std::make_unique<TVelliperMain>(options);
      app->add_window(*window);
      if (dump) {
        StartDump(*window, command_line, app, dump_status);
      } else {
        window->present();
      }
    } catch (...) {
      std::cerr << "velliper: cannot build the main window: " << CurrentExceptionMessage() << '\n';
      build_failed = true;
      app->quit();
    }
  });

  // The arguments are the program's own, read above.
  int status = app->run();
  if (build_failed) return 1;
  return dump ? dump_status : status;
}
