#pragma once

#include <gtkmm/editable.h>
#include <gtkmm/widget.h>

#include <string>

namespace velliper {

// Gives a control the name assistive technology announces it by.
void SetAccessibleName(Gtk::Widget& widget, const std::string& name);

// The same for a widget and the parts the toolkit builds it of (a scroll
// bar's range), which would otherwise be announced by their class names.
void SetAccessibleNameWithParts(Gtk::Widget& widget, const std::string& name);

// Replaces an entry's text as the toolkit's set_text does, but tells
// assistive technology how many characters went: set_text reports the
// deletion of the old text with a length of -1.
void ReplaceText(Gtk::Editable& entry, const Glib::ustring& text);

}  // namespace velliper
