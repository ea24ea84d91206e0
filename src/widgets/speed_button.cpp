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
}

}  // namespace velliper
