/*
 * Sets accessible labels through GTK's C interface, on one widget or on it and all its
 * descendants.
 */
#include "widgets/accessible.h"

namespace velliper {

void SetAccessibleName(Gtk::Widget& widget, const std::string& name) {
  // The list of properties ends at the -1.
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 name.c_str(), -1);
}

void SetAccessibleNameWithParts(Gtk::Widget& widget, const std::string& name) {
  SetAccessibleName(widget, name);
  for (Gtk::Widget* part = widget.get_first_child(); part; part = part->get_next_sibling()) {
    SetAccessibleNameWithParts(*part, name);
  }
}

}  // namespace velliper
