/*
 * Walks a widget tree depth first, parents before children, and compares accessible labels through
 * GTK's test accessors.
 */
#include "support/find.h"

#include <glib.h>
#include <gtk/gtk.h>

namespace velliper::test {

bool HasAccessibleName(Gtk::Widget& widget, const std::string& name) {
  auto* accessible = GTK_ACCESSIBLE(widget.gobj());
  if (!gtk_test_accessible_has_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL)) return false;
  char* mismatch =
      gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str());
  // A null result means the label matched; otherwise it is an allocated string. Only the pointer
  // is compared after the free.
  g_free(mismatch);
  return mismatch == nullptr;
}

Gtk::Widget* FindByName(Gtk::Widget& root, const std::string& name) {
  if (HasAccessibleName(root, name)) return &root;
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (Gtk::Widget* found = FindByName(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace velliper::test
