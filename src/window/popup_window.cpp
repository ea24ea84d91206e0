#include "window/popup_window.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>

#include "core/identity.h"
#include "window/error_report.h"
#include "window/window_keys.h"

namespace velliper {

PopupWindow::PopupWindow(browser::WebBrowser& opener) : browser_(opener) {
  set_title(kApplicationTitle);
  set_default_size(640, 480);
  set_child(browser_.widget());
  BindKeysFirst(*this, {{"<Control>w", [this] { close(); }},
                        {"<Control><Shift>i", [this] { browser_.ToggleDeveloperTools(); }},
                        {"F12", [this] { browser_.ToggleDeveloperTools(); }}});
  browser_.signal_ready_to_show().connect([this] {
    // The size the page asked for, within the screen.
    browser::WebBrowser::Size size = browser_.RequestedSize();
    int width = 0, height = 0;
    get_default_size(width, height);
    if (size.width > 0) width = size.width;
    if (size.height > 0) height = size.height;
    auto monitors = get_display()->get_monitors();
    if (auto monitor = std::dynamic_pointer_cast<Gdk::Monitor>(monitors->get_object(0))) {
      Gdk::Rectangle screen;
      monitor->get_geometry(screen);
      width = std::min(width, screen.get_width());
      height = std::min(height, screen.get_height());
    }
    set_default_size(width, height);
    present();
  });
  browser_.signal_title_changed().connect([this] {
    std::string title = browser_.Title();
    set_title(title.empty() ? kApplicationTitle : title);
  });
  browser_.signal_close().connect([this] {
    hide();
    finished_.emit();
  });
  // Hidden, not destroyed, when closed: the window goes with this object,
  // and until then the page may still change its title.
  set_hide_on_close(true);
  signal_close_request().connect(
      [this] {
        finished_.emit();
        return false;
      },
      false);
}

}  // namespace velliper
