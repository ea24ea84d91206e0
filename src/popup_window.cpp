/*
 * Puts a browser made from its opener in a window that is presented once the page is ready, and
 * emits finished_ whether page or user closes it.
 */
#include "popup_window.h"

#include "error_report.h"
#include "resources.h"

namespace velliper {

PopupWindow::PopupWindow(browser::WebBrowser& opener) : browser_(opener) {
  set_title(kApplicationTitle);
  set_icon_name(kApplicationId);
  set_default_size(640, 480);
  set_child(browser_.widget());
  browser_.signal_ready_to_show().connect([this] { present(); });
  browser_.signal_title_changed().connect([this] {
    std::string title = browser_.Title();
    set_title(title.empty() ? kApplicationTitle : title);
  });
  browser_.signal_close().connect([this] {
    hide();
    finished_.emit();
  });
  // Runs before GTK's own handler; returning false lets that one go on to close the window.
  signal_close_request().connect(
      [this] {
        finished_.emit();
        return false;
      },
      false);
}

}  // namespace velliper
