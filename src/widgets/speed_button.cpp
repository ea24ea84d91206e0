#include "widgets/speed_button.h"

#include "widgets/accessible.h"

namespace velliper {

ToolButton::ToolButton(const std::string& caption, const std::string& icon_name)
    : caption_(caption) {
  icon_.set_from_icon_name(icon_name);
  content_.append(icon_);
  content_.append(caption_);
  set_child(content_);
  set_has_frame(false);
  add_css_class("velliper-compact");
  SetAccessibleName(*this, caption);
  // Buttons are clicked, not tabbed to: the focus stays where the user had it.
  set_focusable(false);
  set_focus_on_click(false);
  // The caption names the button; its picture says nothing more.
  gtk_accessible_update_state(GTK_ACCESSIBLE(icon_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace velliper
