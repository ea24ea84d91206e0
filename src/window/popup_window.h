#pragma once

#include <gtkmm/window.h>

#include "browser/web_browser.h"

namespace velliper {

// A window that a page opens: a browser related to the page that asked, titled
// with its own page's title. It closes when its page closes it.
class PopupWindow : public Gtk::Window {
 public:
  explicit PopupWindow(browser::WebBrowser& opener);

  browser::WebBrowser& browser() { return browser_; }
  // The window is done with: its page closed it, or the user did.
  sigc::signal<void()>& signal_finished() { return finished_; }

 private:
  browser::WebBrowser browser_;
  sigc::signal<void()> finished_;
};

}  // namespace velliper
