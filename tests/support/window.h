#pragma once

#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>

#include <memory>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "window/main_private.h"

namespace velliper::test {

// A window for tests: the given start and help pages, an ephemeral session.
MainOptions TestOptions(const std::string& start_page, const std::string& help_url = "about:blank");

// A window shown at its default size, whose start page "/hang" of `server`
// never arrives, once its pane has a width.
std::unique_ptr<TVelliperMain> OpenOnHangingPage(LoopbackServer& server);

// Clicks a button as the pointer does: its clicked signal, at once.
void Click(Gtk::Button& button);

// `control`, or a part of it, holds the focus of `window`.
bool FocusIsIn(Gtk::Window& window, Gtk::Widget& control);

// How many windows are on screen.
int VisibleWindowCount();

// The message boxes on screen.
std::vector<Gtk::MessageDialog*> VisibleMessageBoxes();

// The texts of the error reports on screen, each closed as it is read.
std::vector<std::string> TakeErrorReports();

}  // namespace velliper::test
