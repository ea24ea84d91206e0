#include "window/window_keys.h"

#include <gtkmm/shortcutcontroller.h>

#include "widgets/key_commands.h"

namespace velliper {

void TurnOffToolkitDebuggerKeys() {
  // The keys' signal on every window, the debugger being its class's
  // handler; done once for the process.
  static const bool turned_off = [] {
    g_signal_override_class_handler(
        "enable-debugging", GTK_TYPE_WINDOW,
        G_CALLBACK(+[](GtkWindow*, gboolean) -> gboolean { return TRUE; }));
    return true;
  }();
  (void)turned_off;
}

void BindKeysFirst(Gtk::Widget& widget, std::vector<BoundKey> keys) {
  auto controller = Gtk::ShortcutController::create();
  controller->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  for (BoundKey& key : keys) {
    controller->add_shortcut(Gtk::Shortcut::create(
        KeyTrigger(key.key),
        Gtk::CallbackAction::create(
            [run = std::move(key.run)](Gtk::Widget&, const Glib::VariantBase&) {
              run();
              return true;
            })));
  }
  widget.add_controller(controller);
}

}  // namespace velliper
