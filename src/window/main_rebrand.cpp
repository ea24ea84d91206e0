// The window that takes the activation from ours gets our icon and a title
// by the rebranding rule.
#include <glibmm/main.h>

#include "core/identity.h"
#include "window/caption_rebrand.h"
#include "window/main_private.h"

namespace velliper {

void TVelliperMain::Private::WMActivate(bool active) {
  rebrand_idle_.disconnect();
  // A window going away gives up the activation too.
  if (active || !window_.get_visible()) return;
  // The window that takes the activation is known once the change is done,
  // and the window manager may name it a while later still.
  rebrand_idle_ = Glib::signal_idle().connect([this, tries = 0]() mutable {
    if (RebrandActiveWindow() || ++tries > kRebrandTries) return false;
    rebrand_idle_ = Glib::signal_timeout().connect(
        [this, tries]() mutable { return !RebrandActiveWindow() && ++tries <= kRebrandTries; },
        kRebrandRetryMs);
    return false;
  });
}

bool TVelliperMain::Private::RebrandActiveWindow() {
  // Closed meanwhile (with a dialog up, the toolkit may have destroyed it).
  if (window_.gobj() == nullptr || !window_.get_visible()) return true;
  auto rebrand = [](std::string title) {
    return RebrandCaption(std::move(title), kApplicationTitle);
  };
  // One of our own windows is reached through the toolkit, on every
  // platform; another program's only on X11, where the server names it.
  const unsigned long active =
      platform::ActiveX11Window(window_.get_display(), platform::X11WindowOf(window_));
  bool active_is_ours = false;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window == &window_) continue;
    if (window->get_visible() && window->is_active()) {
      window->set_icon_name(kApplicationId);
      window->set_title(rebrand(window->get_title()));
      return true;
    }
    // Ours, and not active after all.
    if (active != 0 && platform::X11WindowOf(*window) == active) active_is_ours = true;
  }
  if (active == 0) return false;
  if (!active_is_ours) foreign_rebrand_.Rebrand(window_.get_display(), active, rebrand);
  return true;
}

}  // namespace velliper
