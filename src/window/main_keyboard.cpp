// The window from the keyboard: the controls Tab visits, and the shortcuts
// that run the same handlers as the buttons.
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/shortcutcontroller.h>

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

  // Before the focused control sees them, so that the page cannot keep them.
  auto shortcuts = Gtk::ShortcutController::create();
  shortcuts->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  auto add = [&](guint key, Gdk::ModifierType modifiers, std::function<void()> action) {
    shortcuts->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(key, modifiers),
        Gtk::CallbackAction::create([action](Gtk::Widget&, const Glib::VariantBase&) {
          action();
          return true;
        })));
  };
  const auto ctrl = Gdk::ModifierType::CONTROL_MASK;
  const auto none = Gdk::ModifierType(0);
  add(GDK_KEY_l, ctrl, [this] { FocusAddress(); });
  add(GDK_KEY_F6, none, [this] { FocusAddress(); });
  add(GDK_KEY_F5, none, [this] { ToolButtonRefreshClick(); });
  add(GDK_KEY_r, ctrl, [this] { ToolButtonRefreshClick(); });
  add(GDK_KEY_Left, Gdk::ModifierType::ALT_MASK, [this] { ToolButtonBackClick(); });
  add(GDK_KEY_Right, Gdk::ModifierType::ALT_MASK, [this] { GoForward(); });
  // As Exit does, as in every GNOME program.
  add(GDK_KEY_q, ctrl, [this] { ToolButtonExitClick(); });
  add(GDK_KEY_w, ctrl, [this] { ToolButtonExitClick(); });
  add(GDK_KEY_s, ctrl, [this] { cmdToolClick(&cmdSave); });
  add(GDK_KEY_p, ctrl, [this] { cmdToolClick(&cmdPrint); });
  add(GDK_KEY_f, ctrl, [this] { findBar_.Open(); });
  add(GDK_KEY_F3, none, [this] { findBar_.Next(); });
  add(GDK_KEY_F3, Gdk::ModifierType::SHIFT_MASK, [this] { findBar_.Previous(); });
  add(GDK_KEY_g, ctrl, [this] { goToLine_.Open(); });
  // The page's developer tools, as in browsers; the toolkit's own debugging
  // keys are taken here, before the window's bindings would open it.
  const auto ctrl_shift = ctrl | Gdk::ModifierType::SHIFT_MASK;
  add(GDK_KEY_I, ctrl_shift, [this] { WebBrowser1.ShowDeveloperTools(); });
  add(GDK_KEY_D, ctrl_shift, [] {});
  for (guint i = 0; i < tabs_.size(); ++i) {
    add(GDK_KEY_1 + i, ctrl, [this, i] { tabs_[i].set_active(true); });
  }
  window_.add_controller(shortcuts);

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
