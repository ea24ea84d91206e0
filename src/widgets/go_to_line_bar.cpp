/*
 * Turns what is typed into a caret move: Enter parses the entry, and either the bar closes and the
 * caret goes to the offset found in the pane's text, or the entry gets its error look and a
 * message. Editing the entry clears both. The offset is worked out anew at each Enter, so it fits
 * the text the pane holds then.
 */
#include "widgets/go_to_line_bar.h"

#include <gtkmm/eventcontrollerkey.h>

#include "text/line_position.h"
#include "widgets/accessible.h"
#include "widgets/bar_setup.h"

namespace velliper {

GoToLineBar::GoToLineBar(Memo& memo) : memo_(memo) {
  SetAccessibleName(entry_, "Go to line");
  SetAccessibleName(message_, "Message");
  entry_.set_placeholder_text("Line, or line:column");
  entry_.set_width_chars(22);
  message_.set_xalign(0);
  message_.set_ellipsize(Pango::EllipsizeMode::END);
  message_.set_hexpand(true);
  box_.append(label_);
  box_.append(entry_);
  box_.append(message_);
  set_child(box_);
  SetUpBar(*this);

  entry_.signal_activate().connect([this] { Go(); });
  entry_.signal_changed().connect([this] {
    entry_.remove_css_class("error");
    message_.set_text("");
  });
  auto keys = Gtk::EventControllerKey::create();
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType) {
        // True ends the key press here; false lets any other key go on to the entry.
        if (key != GDK_KEY_Escape) return false;
        Close();
        return true;
      },
      false);
  entry_.add_controller(keys);
}

void GoToLineBar::Open() {
  set_search_mode(true);
  entry_.grab_focus();
  entry_.select_region(0, -1);
}

void GoToLineBar::Close() {
  set_search_mode(false);
  memo_.grab_focus();
}

void GoToLineBar::Go() {
  std::optional<LinePosition> position = ParseLinePosition(std::string(entry_.get_text()));
  if (!position) {
    entry_.add_css_class("error");
    message_.set_text("Type a line number, or line:column");
    return;
  }
  const std::size_t offset = OffsetOfPosition(memo_.Text(), *position);
  Close();
  // Equal ends select nothing: they only place the caret and scroll it into view.
  memo_.SelectRange(offset, offset);
}

}  // namespace velliper
