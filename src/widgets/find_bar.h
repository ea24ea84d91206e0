#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/searchbar.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/togglebutton.h>

#include <memory>
#include <optional>
#include <string>

#include "text/text_finder.h"
#include "widgets/memo.h"

namespace velliper {

// The find bar under the pane: finds as the user types, goes from match to
// match, marks every match and tells "N of M". The first match shows at
// once; the matches of a large text are counted a few milliseconds at a
// time, so that no query, however slow, holds the window.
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
  Gtk::ToggleButton& MatchCase() { return match_case_; }
  Gtk::ToggleButton& WholeWord() { return whole_word_; }
  Gtk::ToggleButton& Pattern() { return pattern_; }
  // "N of M", or why the query finds nothing.
  std::string Status() const { return status_.get_text(); }

 private:
  // A new query or a new text: the search starts again. A new query shows
  // its first match; a new text keeps the place its view gives it.
  void Run(bool show_first);
  // Counts matches for a few milliseconds; false once all are counted.
  bool CountPiece();
  // Steps to the next (+1) or previous (-1) match once all are counted.
  void Step(int direction);
  void Show(std::size_t begin, std::size_t end);
  void UpdateMarks();
  void UpdateStatus();

  Memo& memo_;
  Gtk::Box box_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::SearchEntry entry_;
  // Short signs, as in editors, so that the bar fits the window's width.
  Gtk::ToggleButton match_case_{"Aa"};
  Gtk::ToggleButton whole_word_{"\u201Cab\u201D"};
  Gtk::ToggleButton pattern_{".*"};
  Gtk::Label status_;
  TextFinder finder_;
  std::shared_ptr<MatchList> matches_;
  std::size_t counted_to_ = 0;
  bool counted_ = false;
  // The match shown, by its bytes; none when begin is kNone.
  TextRange current_;
  // What waits for the count: a step the user asked for, or the first match
  // from `show_from_`.
  int pending_step_ = 0;
  std::optional<std::size_t> show_from_;
  sigc::connection counting_;
  sigc::connection text_changed_;
};

}  // namespace velliper
