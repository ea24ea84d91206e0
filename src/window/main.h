#pragma once

#include <gtkmm/applicationwindow.h>
#include <gtkmm/printoperation.h>

#include <memory>
#include <string>

#include "browser/session.h"
#include "core/identity.h"

namespace velliper {

// The status line when the page's process has ended.
inline constexpr const char* kPageStoppedText = "The page stopped. Refresh loads it again.";

// What the window is built with; tests point the addresses at their own server.
struct MainOptions {
  std::string start_page = kStartPageURL;
  std::string help_url = kHelpURL;
  browser::Session session = browser::Session::kPersistent;
};

// The program's one window: the browser above, the views of its page below.
class TVelliperMain : public Gtk::ApplicationWindow {
 public:
  explicit TVelliperMain(MainOptions options = {});
  ~TVelliperMain() override;

  // Emitted when the latest run of the views has ended, however it ended.
  sigc::signal<void()>& signal_extraction_done();
  // Emitted when a print job has ended, with how it ended.
  sigc::signal<void(Gtk::PrintOperation::Result)>& signal_print_done();

  // The window's controls, handlers and state (window/main_private.h), shared
  // by its own files; tests drive them through this accessor.
  class Private;
  Private& ForTests() { return *private_; }

 private:
  std::unique_ptr<Private> private_;
};

}  // namespace velliper
