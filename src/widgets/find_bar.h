#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/searchbar.h>
#include <gtkmm/searchentry.h>

#include <string>
#include <vector>

#include "text/text_search.h"
#include "widgets/memo.h"

namespace velliper {

// The find bar under the pane: finds as the user types, goes from match to
// match, marks every match and tells "N of M". The first match shows at
// once; the matches of a large text are counted a piece at a time.
class FindBar : public Gtk::SearchBar {
 public:
  explicit FindBar(Memo& memo);
  ~FindBar() override;

  // Shows the bar with its text selected and the focus in it.
  void Open();
  void Close();
  bool IsOpen() const { return get_search_mode(); }
  void Next();
  void Previous();

  Gtk::SearchEntry& Entry() { return entry_; }
  std::string Status() const { return status_.get_text(); }

 private:
  // A new query or a new text: the search starts again. A new query shows
  // its first match; a new text keeps the place its view gives it.
  void Run(bool show_first);
  // Counts the matches of one more piece; false once all are counted.
  bool CountPiece();
  void CountAll();
  void Show(std::size_t match);
  void UpdateStatus();

  Memo& memo_;
  Gtk::Box box_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::SearchEntry entry_;
  Gtk::Label status_;
  SearchQuery query_;
  std::vector<std::size_t> matches_;
  std::size_t counted_to_ = 0;
  bool counted_ = false;
  std::size_t current_ = static_cast<std::size_t>(-1);  // the match shown
  sigc::connection counting_;
  sigc::connection text_changed_;
};

}  // namespace velliper
