#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/searchbar.h>

#include <string>

#include "widgets/memo.h"

namespace velliper {

// The bar under the pane that puts the caret on a line: LINE or
// LINE:COLUMN, then Enter. What is no place gets a short message beside the
// entry; Escape closes the bar.
class GoToLineBar : public Gtk::SearchBar {
 public:
  explicit GoToLineBar(Memo& memo);

  // Shows the bar with its text selected and the focus in it.
  void Open();
  void Close();
  bool IsOpen() const { return get_search_mode(); }

  Gtk::Entry& Entry() { return entry_; }
  std::string Message() const { return message_.get_text(); }

 private:
  void Go();

  Memo& memo_;
  Gtk::Box box_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Label label_{"Go to line:"};
  Gtk::Entry entry_;
  Gtk::Label message_;
};

}  // namespace velliper
