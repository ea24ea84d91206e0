#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace velliper {

// Gives a control the name assistive technology announces it by.
void SetAccessibleName(Gtk::Widget& widget, const std::string& name);

}  // namespace velliper
