#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace velliper::test {

// The accessible name of a control, as assistive technology reads it.
bool HasAccessibleName(Gtk::Widget& widget, const std::string& name);

// The first control below `root` (itself included) with that accessible name.
Gtk::Widget* FindByName(Gtk::Widget& root, const std::string& name);

}  // namespace velliper::test
