/*
 * Turns a list of commands into shortcuts on a controller: a bound command's detailed action is
 * split once into name and target, then each of its keys gets its own shortcut, triggered as
 * KeyTrigger says. An unreadable action or key throws std::invalid_argument, and the shortcuts
 * added before it stay on the controller.
 */
#include "widgets/key_commands.h"

#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcuttrigger.h>

#include <glibmm/error.h>
#include <glibmm/utility.h>

#include <stdexcept>

namespace velliper {

Glib::RefPtr<Gtk::ShortcutTrigger> KeyTrigger(const std::string& key) {
  guint keyval = 0;
  GdkModifierType modifiers{};
  if (!gtk_accelerator_parse(key.c_str(), &keyval, &modifiers) || keyval == 0) {
    throw std::invalid_argument("no such key: " + key);
  }
  // With Shift held a letter arrives as its capital, which a trigger of the
  // small letter would not match.
  if ((modifiers & GDK_SHIFT_MASK) != 0) keyval = gdk_keyval_to_upper(keyval);
  return Gtk::KeyvalTrigger::create(keyval, static_cast<Gdk::ModifierType>(modifiers));
}

void BindKeys(Gtk::ShortcutController& controller, const std::vector<KeyCommand>& commands) {
  for (const KeyCommand& command : commands) {
    if (command.listed_only) continue;
    gchar* name_text = nullptr;
    GVariant* target_value = nullptr;
    GError* error = nullptr;
    // "win.view(2)" gives the name "win.view" and the target 2; "win.save" gives a null target, so
    // its shortcuts get no arguments.
    if (!g_action_parse_detailed_name(command.action.c_str(), &name_text, &target_value, &error)) {
      // Glib::Error takes over the GError and frees it.
      throw std::invalid_argument(command.action + ": " + Glib::Error(error).what());
    }
    const std::string name = Glib::convert_return_gchar_ptr_to_stdstring(name_text);
    const Glib::VariantBase target(target_value);  // takes the reference
    for (const std::string& key : command.keys) {
      auto shortcut = Gtk::Shortcut::create(KeyTrigger(key), Gtk::NamedAction::create(name));
      if (target) shortcut->set_arguments(target);
      controller.add_shortcut(shortcut);
    }
  }
}

}  // namespace velliper
