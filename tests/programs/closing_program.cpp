// A program that runs the real window as the program does, and closes it at a
// busy moment:
//   closing_program loading   while the start page is still loading
//   closing_program reading   while the engine reads a 50 MB view
//   closing_program shown     once the pane shows that 50 MB view
//   closing_program stopped   once its page's process no longer answers (SIGSTOP)
//   closing_program busy      while its page's script runs a loop that never ends
//   closing_program printing  while the print dialog its page asked for is open
//   closing_program alert     while its page's alert is up
//   closing_program download  while the dialog asks where a download goes
//   closing_program print     while the print dialog of the Print button is open
//   closing_program error     while an error box is up
// Before closing, it prints the ids of its engine page processes, one a line.
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "support/loopback_server.h"
#include "support/processes.h"
#include "window/error_report.h"
#include "window/main_private.h"

namespace {

// 50 MB of markup that the engine parses fast and does not lay out.
std::string HiddenTextPage() {
  std::string page = "<!DOCTYPE html><html><body><p>shown</p><div hidden>\n";
  for (int line = 0; page.size() < (50u << 20); ++line) {
    page += "<p>line " + std::to_string(line) + " of the text that is never laid out</p>\n";
  }
  return page + "</div></body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velliper;
  const std::string moment = argc > 1 ? argv[1] : "";
  const std::set<std::string> moments = {"loading",  "reading", "shown",    "stopped", "busy",
                                         "printing", "alert",   "download", "print",   "error"};
  if (moments.count(moment) == 0) {
    std::fprintf(stderr,
                 "usage: closing_program loading | reading | shown | stopped | busy | printing | "
                 "alert | download | print | error\n");
    return 2;
  }
  if (!gtk_init_check()) return 2;
  auto app = Gtk::Application::create("com.brantover.velliper.Closing",
                                      Gio::Application::Flags::NON_UNIQUE);
  test::LoopbackServer server;
  server.Serve("/hang", {200, "text/html", "", "", true});
  server.Serve("/big", {200, "text/html; charset=utf-8", HiddenTextPage(), "", false});
  server.Serve("/small", {200, "text/html", "<html><body>small</body></html>", "", false});
  server.Serve("/printing", {200, "text/html",
                             "<html><body>printing<script>setTimeout(() => print(), 0);</script>"
                             "</body></html>",
                             "", false});
  server.Serve("/alert", {200, "text/html",
                          "<html><body>alert<script>setTimeout(() => alert('up'), 0);</script>"
                          "</body></html>",
                          "", false});
  server.Serve("/file", {200, "application/octet-stream", std::string(1000, 'x'), "", false});
  server.SetDisposition("/file", "attachment; filename=\"file.bin\"");
  server.Serve("/busy", {200, "text/html",
                         "<html><body>busy<script>setTimeout(() => { for (;;) {} }, 0);</script>"
                         "</body></html>",
                         "", false});

  MainOptions options;
  options.start_page = server.Url(moment == "loading"                      ? "/hang"
                                  : moment == "stopped"                    ? "/small"
                                  : moment == "busy"                       ? "/busy"
                                  : moment == "printing"                   ? "/printing"
                                  : moment == "alert"                      ? "/alert"
                                  : moment == "download"                   ? "/download"
                                  : moment == "print" || moment == "error" ? "/small"
                                                                           : "/big");
  options.session = browser::Session::kEphemeral;
  std::unique_ptr<TVelliperMain> window;
  std::optional<std::chrono::steady_clock::time_point> closed;
  auto close = [&window, &closed] {
    closed = std::chrono::steady_clock::now();
    for (pid_t pid : test::DescendantsNamed("WebKitWebProcess")) std::printf("%d\n", pid);
    std::fflush(stdout);
    window->close();
  };
  app->signal_activate().connect([&] {
    window = std::make_unique<TVelliperMain>(options);
    app->add_window(*window);
    window->ForTests().Tab(evHTML).set_active(true);
    if (moment == "loading") {
      Glib::signal_timeout().connect(
          [&] {
            if (!window->ForTests().WebBrowser1.IsLoading() ||
                test::DescendantsNamed("WebKitWebProcess").empty())
              return true;
            close();
            return false;
          },
          10);
    } else if (moment == "stopped") {
      window->ForTests().WebBrowser1.signal_document_complete().connect([&] {
        for (pid_t pid : test::DescendantsNamed("WebKitWebProcess")) kill(pid, SIGSTOP);
        close();
      });
    } else if (moment == "printing" || moment == "alert" || moment == "download" ||
               moment == "print" || moment == "error") {
      // Closed once the dialog shows; a dialog may run a loop of its own,
      // inside which this timer runs too.
      Glib::signal_timeout().connect(
          [&] {
            for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
              if (w != window.get() && w->get_visible() && w->get_transient_for() == window.get()) {
                close();
                return false;
              }
            }
            return true;
          },
          100);
      if (moment == "print" || moment == "error" || moment == "download") {
        window->ForTests().WebBrowser1.signal_document_complete().connect([&, moment] {
          if (moment == "download") {
            window->ForTests().WebBrowser1.Navigate(server.Url("/file"));
          } else if (moment == "print") {
            window->ForTests().cmdPrintClick();
          } else {
            ShowErrorBox(window.get(), "Error", "an error");
          }
        });
      }
    } else if (moment == "busy") {
      window->ForTests().WebBrowser1.signal_document_complete().connect([&] {
        Glib::signal_timeout().connect_once(close, 500);  // the loop has begun
      });
    } else if (moment == "reading") {
      // The window's own handler has asked for the view by the time this runs.
      window->ForTests().WebBrowser1.signal_document_complete().connect([&] { close(); });
    } else {
      window->signal_extraction_done().connect([&] {
        if (window->ForTests().memSource.Text().size() < (50u << 20)) {
          std::fprintf(stderr, "the pane holds only %zu bytes\n",
                       window->ForTests().memSource.Text().size());
          std::exit(3);
        }
        close();
      });
    }
    window->present();
  });
  int status = app->run();
  window.reset();
  // The program ends at once, whatever was open.
  if (!closed) return 4;
  const auto took = std::chrono::steady_clock::now() - *closed;
  if (took > std::chrono::seconds(5)) {
    std::fprintf(stderr, "the program ended %lld ms after its window was closed\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return 5;
  }
  return status;
}
