/*
 * Sets the label property that assistive technology reads, on one widget or recursively down its
 * child widgets, and swaps an editable's text by a deletion and an insertion.
 */
#include "widgets/accessible.h"

namespace velliper {

void SetAccessibleName(Gtk::Widget& widget, const std::string& name) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 name.c_str(), -1);
}

void SetAccessibleNameWithParts(Gtk::Widget& widget, const std::string& name) {
  SetAccessibleName(widget, name);
  for (Gtk::Widget* part = widget.get_first_child(); part; part = part->get_next_sibling()) {
    SetAccessibleNameWithParts(*part, name);
  }
}

void ReplaceText(Gtk::Editable& entry, const Glib::ustring& text) {
  const Glib::ustring old = entry.get_text();
  if (old == text) return;
  // Property notifications wait for the thaw.
  entry.freeze_notify();
  // Deletion counts characters, insertion bytes: for "é" these are 1 and 2.
  if (!old.empty()) entry.delete_text(0, static_cast<int>(old.length()));
  int position = 0;
  if (!text.empty()) entry.insert_text(text, static_cast<int>(text.bytes()), position);
  entry.thaw_notify();
}

}  // namespace velliper
