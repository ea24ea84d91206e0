/*
 * Opens the main window for a test and acts on the top-level windows GTK lists. All of it runs on
 * the test's own main loop: opening waits for that loop, a click is a signal emitted directly, and
 * taking the error reports drains the loop at the end.
 */
#include "support/window.h"

#include <gtest/gtest.h>

#include "support/wait.h"
#include "widgets/focus.h"

namespace velliper::test {

MainOptions TestOptions(const std::string& start_page, const std::string& help_url) {
  MainOptions options;
  options.start_page = start_page;
  options.help_url = help_url;
  options.session = browser::Session::kEphemeral;
  return options;
}

std::unique_ptr<TVelliperMain> OpenOnHangingPage(LoopbackServer& server) {
  server.Serve("/hang", {200, "text/html", "", "", true});
  auto window = std::make_unique<TVelliperMain>(TestOptions(server.Url("/hang")));
  window->present();
  // A size comes only as the main loop turns, so it is waited on after present().
  EXPECT_TRUE(WaitUntil([&] { return window->ForTests().memSource.get_width() > 0; }));
  return window;
}

void Click(Gtk::Button& button) {
  g_signal_emit_by_name(button.gobj(), "clicked");
}

bool FocusIsIn(Gtk::Window& window, Gtk::Widget& control) {
  return velliper::FocusIsIn(window.get_focus(), control);
}

int VisibleWindowCount() {
  int count = 0;
  // Hidden top-levels are listed too, hence the check.
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) count += window->get_visible() ? 1 : 0;
  return count;
}

std::vector<Gtk::MessageDialog*> VisibleMessageBoxes() {
  std::vector<Gtk::MessageDialog*> boxes;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* box = dynamic_cast<Gtk::MessageDialog*>(window); box && box->get_visible()) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

std::vector<std::string> TakeErrorReports() {
  std::vector<std::string> messages;
  // The pointers were gathered beforehand, so closing a box here does not disturb the walk.
  for (Gtk::MessageDialog* box : VisibleMessageBoxes()) {
    EXPECT_EQ(box->get_title(), "Velliper");
    messages.push_back(box->property_text().get_value());
    box->response(Gtk::ResponseType::OK);
  }
  DrainEvents();
  return messages;
}

}  // namespace velliper::test
