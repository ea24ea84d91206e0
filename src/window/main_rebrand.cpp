// The window that takes the activation from ours gets our icon and a title
// by the rebranding rule.
#include <glibmm/main.h>

#include "core/caption_rebrand.h"
#include "core/identity.h"
#include "window/main.h"

namespace velliper {

void TVelliperMain::WMActivate(bool active) {
  if (active) return;
  // The window that takes the activation is known once the change is done.
  rebrand_idle_.disconnect();
  rebrand_idle_ = Glib::signal_idle().connect([this] {
    RebrandActiveWindow();
    return false;
  });
}

void TVelliperMain::RebrandActiveWindow() {
  auto rebrand = [](std::string title) {
    return RebrandCaption(std::move(title), kApplicationTitle);
  };
  // One of our own windows: through the toolkit, on every platform.
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window != this && window->get_visible() && window->is_active()) {
      window->set_icon_name(kApplicationId);
      window->set_title(rebrand(window->get_title()));
      return;
    }
  }
  // Another program's window: only X11 lets us reach it.
  foreign_rebrand_.RebrandActiveWindow(*this, rebrand);
}

}  // namespace velliper
