#pragma once

#include <gtkmm/window.h>

#include <memory>
#include <vector>

#include "widgets/key_commands.h"

namespace velliper {

// The toolkit's shortcuts window, listing `groups` in their order, over
// `parent`.
std::unique_ptr<Gtk::Window> MakeShortcutsWindow(Gtk::Window& parent,
                                                 const std::vector<KeyCommandGroup>& groups);

}  // namespace velliper
