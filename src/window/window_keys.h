#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace velliper {

// The toolkit's debugger keys (Ctrl+Shift+I, Ctrl+Shift+D) open nothing in
// any window of the program, its dialogs and the engine's own among them:
// the debugger is one key away from a user who never asked for it.
void TurnOffToolkitDebuggerKeys();

// A key of a window or a control, and what it does there.
struct BoundKey {
  std::string key;  // as the toolkit writes accelerators
  std::function<void()> run;
};

// Binds `keys` on `widget` (a window, or a control the keys are taken from
// before it sees them), before any control in it sees them.
void BindKeysFirst(Gtk::Widget& widget, std::vector<BoundKey> keys);

}  // namespace velliper
