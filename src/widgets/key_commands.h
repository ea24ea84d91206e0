#pragma once

#include <gtkmm/shortcutcontroller.h>

#include <string>
#include <vector>

namespace velliper {

// A command on the keyboard: the action it activates, its name where the
// keys are listed, and its keys as the toolkit writes accelerators
// ("<Control>s", "F5"). The first key is the one a list shows first.
struct KeyCommand {
  std::string action;  // detailed: "win.save", "win.view(2)"
  std::string title;
  std::vector<std::string> keys;
  // Listed, not bound here: the control that the keys apply to takes them.
  bool listed_only = false;
};

// A titled group of commands, as the shortcuts window shows them.
struct KeyCommandGroup {
  std::string title;
  std::vector<KeyCommand> commands;
};

// The trigger of a key as the toolkit writes accelerators; a key it cannot
// read is an error of the program.
Glib::RefPtr<Gtk::ShortcutTrigger> KeyTrigger(const std::string& key);

// Every key of `commands`, but those listed only, activates its action, from the widget that holds
// `controller`.
void BindKeys(Gtk::ShortcutController& controller, const std::vector<KeyCommand>& commands);

}  // namespace velliper
