#pragma once

#include <giomm/menu.h>
#include <gtkmm/popovermenu.h>

#include "browser/web_browser.h"

namespace velliper {

// The page's menu from the keyboard (Shift+F10, the Menu key): the commands
// a right click on the page offers, at the page's focused element. The
// engine's own answer to those keys is a text field's editing menu, greyed,
// that leaves the focus nowhere. Closed, the menu gives the page its focus.
class PageMenu {
 public:
  explicit PageMenu(browser::WebBrowser& browser);
  ~PageMenu();
  PageMenu(const PageMenu&) = delete;
  PageMenu& operator=(const PageMenu&) = delete;

  void Open();
  Gtk::PopoverMenu& popover() { return menu_; }

 private:
  browser::WebBrowser& browser_;
  Glib::RefPtr<Gio::Menu> model_;
  Gtk::PopoverMenu menu_;
};

}  // namespace velliper
