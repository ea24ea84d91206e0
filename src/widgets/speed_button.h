#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

namespace velliper {

// A flat button with an icon left of its caption.
class ToolButton : public Gtk::Button {
 public:
  ToolButton(const std::string& caption, const std::string& icon_name);

  std::string Caption() const { return caption_.get_text(); }

 private:
  Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 4};
  Gtk::Image icon_;
  Gtk::Label caption_;
};

// A tool button of the lower pane, carrying the tag that the shared click
// handler dispatches on.
class SpeedButton : public ToolButton {
 public:
  SpeedButton(const std::string& caption, const std::string& icon_name, int tag)
      : ToolButton(caption, icon_name), Tag(tag) {}

  int Tag;
};

}  // namespace velliper
