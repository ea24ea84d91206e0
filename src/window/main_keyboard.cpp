// The window from the keyboard: the controls Tab visits, Escape, and the
// arrows between the view tabs; the commands' keys are in main_actions.cpp.
#include <gtkmm/eventcontrollerkey.h>

#include "widgets/focus.h"
#include "window/main_private.h"

namespace velliper {

std::vector<Gtk::Widget*> TVelliperMain::Private::TabStops() {
  // The browser, the view tabs (as one control: the selected tab), the pane,
  // then the address box of the tool bars. Buttons take no focus.
  int tab = std::max(0, TabIndex());
  std::vector<Gtk::Widget*> stops = {&WebBrowser1.widget(), &tabs_[static_cast<std::size_t>(tab)],
                                     &memSource};
  if (findBar_.IsOpen()) stops.push_back(&findBar_.Entry());
  if (goToLine_.IsOpen()) stops.push_back(&goToLine_.Entry());
  stops.push_back(&txtAddress);
  return stops;
}

void TVelliperMain::Private::MoveFocus(bool forward) {
  std::vector<Gtk::Widget*> stops = TabStops();
  const int count = static_cast<int>(stops.size());
  int at = forward ? -1 : count;
  Gtk::Widget* focus = window_.get_focus();
  for (int i = 0; i < count; ++i) {
    if (FocusIsIn(focus, *stops[i])) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    int index = ((at + (forward ? step : -step)) % count + count) % count;
    Gtk::Widget* next = stops[static_cast<std::size_t>(index)];
    if (!next->is_drawable() || !next->is_sensitive()) continue;
    if (next == &WebBrowser1.widget()) return WebBrowser1.FocusPage(!forward);
    if (next->grab_focus()) return;
  }
}

void TVelliperMain::Private::FocusAddress() {
  txtAddress.grab_focus();
  txtAddress.select_region(0, -1);
}

void TVelliperMain::Private::BuildKeys() {
  // Tab inside the page is the page's own until it leaves its last element.
  auto tab = Gtk::EventControllerKey::create();
  tab->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  tab->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) {
        if (key != GDK_KEY_Tab && key != GDK_KEY_ISO_Left_Tab && key != GDK_KEY_KP_Tab) {
          return false;
        }
        if (FocusIsIn(window_.get_focus(), WebBrowser1.widget())) return false;
        MoveFocus((state & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType::SHIFT_MASK &&
                  key != GDK_KEY_ISO_Left_Tab);
        return true;
      },
      false);
  window_.add_controller(tab);
  WebBrowser1.signal_focus_leaving().connect([this](bool forward) { MoveFocus(forward); });

  // Escape stops a load; in the bars under the pane, or when nothing loads,
  // it is left to the focused control.
  auto escape = Gtk::EventControllerKey::create();
  escape->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  escape->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) {
        const auto held = Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::SHIFT_MASK |
                          Gdk::ModifierType::ALT_MASK;
        if (key != GDK_KEY_Escape || (state & held) != Gdk::ModifierType(0)) return false;
        if (!WebBrowser1.IsLoading() || FocusIsIn(window_.get_focus(), findBar_) ||
            FocusIsIn(window_.get_focus(), goToLine_)) {
          return false;
        }
        ToolButtonStopClick();
        return true;
      },
      false);
  window_.add_controller(escape);

  // The view tabs are one control: the arrows pick the tab beside.
  auto arrows = Gtk::EventControllerKey::create();
  arrows->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType) {
        int step = key == GDK_KEY_Left || key == GDK_KEY_Up      ? -1
                   : key == GDK_KEY_Right || key == GDK_KEY_Down ? 1
                                                                 : 0;
        int tab = TabIndex();
        if (step == 0 || tab < 0) return false;
        int next = std::clamp(tab + step, 0, static_cast<int>(tabs_.size()) - 1);
        tabs_[static_cast<std::size_t>(next)].set_active(true);
        tabs_[static_cast<std::size_t>(next)].grab_focus();
        return true;
      },
      false);
  TabControl1.add_controller(arrows);
}

}  // namespace velliper
