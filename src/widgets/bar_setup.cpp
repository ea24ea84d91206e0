/*
 * Prepares a search bar by reaching into the widgets GTK builds inside it: the revealer's
 * animation is turned off, and the close button is found and named.
 */
#include "widgets/bar_setup.h"

#include "widgets/accessible.h"

namespace velliper {
namespace {

// The bar's own button, outside what the bar holds.
void NameCloseButton(Gtk::Widget& widget, const Gtk::Widget* held) {
  for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling()) {
    // Skips the held child with everything below it; otherwise its own buttons, such as option
    // toggles, would be named Close too.
    if (child == held) continue;
    if (GTK_IS_BUTTON(child->gobj())) {
      SetAccessibleName(*child, "Close");
      if (Gtk::Widget* image = child->get_first_child()) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(image->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN,
                                    TRUE, -1);
      }
    }
    NameCloseButton(*child, held);
  }
}

}  // namespace

void SetUpBar(Gtk::SearchBar& bar) {
  bar.set_show_close_button(true);
  for (Gtk::Widget* child = bar.get_first_child(); child; child = child->get_next_sibling()) {
    if (GTK_IS_REVEALER(child->gobj()))
      gtk_revealer_set_transition_duration(GTK_REVEALER(child->gobj()), 0);
  }
  NameCloseButton(bar, bar.get_child());
}

}  // namespace velliper
