#pragma once

#include <gtkmm/widget.h>

namespace velliper {

// `focus` is `control` or a part of it.
inline bool FocusIsIn(const Gtk::Widget* focus, Gtk::Widget& control) {
  return focus != nullptr && (focus == &control || focus->is_ancestor(control));
}

}  // namespace velliper
