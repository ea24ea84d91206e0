// Program entry: the application object, the default error report, the main loop.
#include <glibmm/exceptionhandler.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>

#include <iostream>
#include <memory>

#include "core/identity.h"
#include "window/error_report.h"
#include "window/main.h"

int main() {
  using namespace velliper;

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
      window = std::make_unique<TVelliperMain>();
      app->add_window(*window);
      window->present();
    } catch (...) {
      std::cerr << "velliper: cannot build the main window: " << CurrentExceptionMessage() << '\n';
      build_failed = true;
      app->quit();
    }
  });

  // The program reads no arguments of its own.
  int status = app->run();
  return build_failed ? 1 : status;
}
