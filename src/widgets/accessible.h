#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace velliper {

// Gives a control the name assistive technology announces it by.
void SetAccessibleName(Gtk::Widget& widget, const std::string& name);

// The same for a widget and the parts the toolkit builds it of (a scroll
// bar's range), which would otherwise be announced by their class names.
void SetAccessibleNameWithParts(Gtk::Widget& widget, const std::string& name);

}  // namespace velliper
