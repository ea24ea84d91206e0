/*
 * Searches a memo's text for what is typed in the entry and steps through the matches. A change of
 * the entry, an option or the text goes to Run, which rebuilds the finder, may show a nearby match
 * early, and leaves the full count to CountPiece in idle time. Step needs the finished list, so it
 * either completes the count itself or leaves a pending step. Show, UpdateMarks and UpdateStatus
 * carry the result to the memo and the label.
 */
#include "widgets/find_bar.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>

#include <algorithm>
#include <utility>

#include "widgets/accessible.h"
#include "widgets/bar_setup.h"

namespace velliper {
namespace {

using Clock = TextFinder::Clock;
using namespace std::chrono_literals;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// A few milliseconds of searching per turn of the main loop, in pieces
// between which the clock is read.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr auto kSlice = 4ms;
// How long the first match may be looked for before the bar shows anything.
constexpr auto kFirstMatch = 20ms;

}  // namespace

FindBar::FindBar(Memo& memo) : memo_(memo), current_{kNone, kNone} {
  SetAccessibleName(entry_, "Find");
  SetAccessibleName(status_, "Matches");
  entry_.set_hexpand(true);
  status_.set_width_chars(12);
  status_.set_max_width_chars(48);
  status_.set_ellipsize(Pango::EllipsizeMode::END);
  status_.set_xalign(0);
  box_.append(entry_);
  // Clicking an option leaves the focus in the entry, where the user types.
  struct Option {
    Gtk::ToggleButton& button;
    const char* name;
    const char* key;
  } options[] = {{match_case_, "Match Case", "Alt+C"},
                 {whole_word_, "Whole Word", "Alt+W"},
                 {pattern_, "Regular Expression", "Alt+R"}};
  for (const Option& option : options) {
    SetAccessibleName(option.button, option.name);
    option.button.set_tooltip_text(std::string(option.name) + " (" + option.key + ")");
    option.button.set_focus_on_click(false);
    option.button.add_css_class("flat");
    option.button.signal_toggled().connect([this] { Run(true); });
    box_.append(option.button);
  }
  box_.append(status_);
  set_child(box_);
  connect_entry(entry_);
  SetUpBar(*this);

  entry_.signal_search_changed().connect([this] { Run(true); });
  entry_.signal_activate().connect([this] { Next(); });
  entry_.signal_next_match().connect([this] { Next(); });
  entry_.signal_previous_match().connect([this] { Previous(); });
  entry_.signal_stop_search().connect([this] { Close(); });
  // Shift+Enter goes back; the entry reports Enter without its modifiers.
  auto keys = Gtk::EventControllerKey::create();
  // Capture lets this handler see Shift+Enter before the entry does; otherwise the entry would
  // report a plain activation and the search would go forward.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) {
        bool shift = (state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK;
        if ((key != GDK_KEY_Return && key != GDK_KEY_KP_Enter) || !shift) return false;
        Previous();
        return true;
      },
      false);
  entry_.add_controller(keys);
  // The options' keys, wherever the focus is in the bar.
  auto option_keys = Gtk::EventControllerKey::create();
  option_keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  option_keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) {
        // Other modifier bits are dropped, so Caps Lock or Num Lock does not block a shortcut,
        // while Ctrl+Alt+C and Shift+Alt+C pass through.
        const auto held = state & (Gdk::ModifierType::ALT_MASK | Gdk::ModifierType::CONTROL_MASK |
                                   Gdk::ModifierType::SHIFT_MASK);
        if (held != Gdk::ModifierType::ALT_MASK) return false;
        Gtk::ToggleButton* option = nullptr;
        switch (gdk_keyval_to_lower(key)) {
          case GDK_KEY_c:
            option = &match_case_;
            break;
          case GDK_KEY_w:
            option = &whole_word_;
            break;
          case GDK_KEY_r:
            option = &pattern_;
            break;
          default:
            return false;
        }
        option->set_active(!option->get_active());
        return true;
      },
      false);
  box_.add_controller(option_keys);
  property_search_mode_enabled().signal_changed().connect([this] {
    if (!IsOpen()) memo_.SetMarks(nullptr, kNone);
  });
  // A new view or a new page is searched again.
  text_changed_ = memo_.signal_changed().connect([this] {
    if (IsOpen() && !entry_.get_text().empty()) Run(false);
  });
}

// Both connections hold lambdas that capture this, one in the main loop and one on the memo's
// signal, so they are cut before the members go.
FindBar::~FindBar() {
  counting_.disconnect();
  text_changed_.disconnect();
}

// Runs the kept text again, since changes of the memo are ignored while the bar is closed and
// closing drops the marks.
void FindBar::Open() {
  set_search_mode(true);
  entry_.grab_focus();
  entry_.select_region(0, -1);
  if (!entry_.get_text().empty()) Run(true);
}

void FindBar::Close() {
  set_search_mode(false);
  counting_.disconnect();
  memo_.SetMarks(nullptr, kNone);
  memo_.grab_focus();
}

// Starts a search from nothing. The idle count is cut first, as it works on the finder and list
// replaced here. With show_first false, as after a text change, no match is looked for ahead of
// the count.
void FindBar::Run(bool show_first) {
  counting_.disconnect();
  counted_to_ = 0;
  counted_ = false;
  current_ = {kNone, kNone};
  pending_step_ = 0;
  show_from_.reset();
  finder_ = TextFinder(std::string(entry_.get_text()),
                       {match_case_.get_active(), whole_word_.get_active(), pattern_.get_active()});
  matches_ = std::make_shared<MatchList>(finder_.NewList());
  memo_.SetMarks(nullptr, kNone);
  if (!finder_.Empty() && finder_.Error().empty()) {
    if (show_first) {
      // The first match from where the user is, at once where it is found
      // soon; else once the count reaches it.
      const std::string& text = memo_.Text();
      // The beginning of the selection, not its end, so that a selected match can be found again
      // in place as the typed text grows from "fin" to "find".
      const std::size_t from = memo_.Selection().begin;
      const auto deadline = Clock::now() + kFirstMatch;
      MatchList first = finder_.NewList();
      bool searched = finder_.Find(text, from, text.size(), first, 1, deadline) >= text.size();
      // Wraps to the part before the caret only if the first pass reached the end. Both passes
      // share one deadline; when it runs out, show_from_ hands the job to CountPiece.
      if (first.empty() && searched)
        searched = finder_.Find(text, 0, from, first, 1, deadline) >= from;
      if (!first.empty()) {
        Show(first.starts[0], first.End(0));
      } else if (!searched) {
        show_from_ = from;
      }
    }
    if (finder_.Error().empty())
      counting_ = Glib::signal_idle().connect([this] { return CountPiece(); });
  }
  UpdateStatus();
}

// Counts from the start of the text, about 4 ms per call. True keeps the idle source for another
// turn; false ends it, on completion or on a finder error.
bool FindBar::CountPiece() {
  const std::string& text = memo_.Text();
  const auto deadline = Clock::now() + kSlice;
  while (counted_to_ < text.size() && Clock::now() < deadline) {
    const std::size_t to = std::min(text.size(), counted_to_ + kPiece);
    counted_to_ = finder_.Find(text, counted_to_, to, *matches_, kNone, deadline);
    if (!finder_.Error().empty()) {
      UpdateStatus();
      return false;
    }
  }
  if (counted_to_ < text.size()) return true;
  // Set before Show and Step below: Show updates the marks only once this is true, and Step would
  // otherwise wait or count again.
  counted_ = true;
  if (show_from_ && !matches_->empty()) {
    const auto& starts = matches_->starts;
    // The first match at or after the wanted place, else the first of all: with starts 10, 20 and
    // 30, 15 gives 20 and 35 gives 10.
    std::size_t i = static_cast<std::size_t>(
        std::lower_bound(starts.begin(), starts.end(), *show_from_) - starts.begin());
    if (i == starts.size()) i = 0;
    Show(starts[i], matches_->End(i));
  }
  show_from_.reset();
  if (pending_step_ != 0) Step(std::exchange(pending_step_, 0));
  UpdateMarks();
  UpdateStatus();
  return false;
}

void FindBar::Next() {
  if (!IsOpen()) return Open();
  Step(+1);
}

void FindBar::Previous() {
  if (!IsOpen()) return Open();
  Step(-1);
}

void FindBar::Step(int direction) {
  if (finder_.Empty() || !finder_.Error().empty()) return;
  if (!counted_) {
    // A literal is counted at once; a pattern's step waits for its count.
    if (!finder_.Literal()) {
      // Only the latest direction is kept, so two presses during the count move one step.
      pending_step_ = direction;
      return;
    }
    counting_.disconnect();
    while (CountPiece()) {
    }
  }
  if (matches_->empty()) return;
  const auto& starts = matches_->starts;
  const std::size_t from = current_.begin != kNone ? current_.begin : memo_.Selection().begin;
  std::size_t i = 0;
  if (direction > 0) {
    // With starts 10, 20 and 30 and the match at 20 shown, this finds 30; from 30 it finds the
    // end, which wraps to 10.
    auto next = std::upper_bound(starts.begin(), starts.end(), from);
    // With no match shown yet, one right at the caret is the next.
    if (current_.begin == kNone && next != starts.begin() && *(next - 1) == from) --next;
    i = next == starts.end() ? 0 : static_cast<std::size_t>(next - starts.begin());
  } else {
    // Takes the last start below from: 20 leads to 10, and 10, with none before it, wraps to the
    // last match.
    auto before = std::lower_bound(starts.begin(), starts.end(), from);
    i = before == starts.begin() ? starts.size() - 1
                                 : static_cast<std::size_t>(before - starts.begin()) - 1;
  }
  Show(starts[i], matches_->End(i));
}

void FindBar::Show(std::size_t begin, std::size_t end) {
  current_ = {begin, end};
  memo_.SelectRange(begin, end);
  if (counted_) UpdateMarks();
  UpdateStatus();
}

// The shown match may come from a search begun at the caret, while the list is counted from the
// start, so it need not be in the list. If 1 is shown and the list holds 0 and 2, the index stays
// kNone.
void FindBar::UpdateMarks() {
  std::size_t index = kNone;
  if (current_.begin != kNone) {
    const auto& starts = matches_->starts;
    auto it = std::lower_bound(starts.begin(), starts.end(), current_.begin);
    if (it != starts.end() && *it == current_.begin)
      index = static_cast<std::size_t>(it - starts.begin());
  }
  memo_.SetMarks(matches_, index);
}

void FindBar::UpdateStatus() {
  const std::string& error = finder_.Error();
  if (!error.empty()) {
    entry_.add_css_class("error");
    status_.set_text(error);
    status_.set_tooltip_text(error);
    return;
  }
  entry_.remove_css_class("error");
  status_.set_has_tooltip(false);
  if (finder_.Empty()) {
    status_.set_text("");
  } else if (!counted_) {
    status_.set_text("…");
  } else {
    // None is shown yet after a new text: 0 of all of them.
    std::size_t index = 0;
    if (current_.begin != kNone) {
      const auto& starts = matches_->starts;
      // The number shown counts from one: with starts 10, 20 and 30, the match at 20 has one start
      // before it and reads "2 of 3".
      index = static_cast<std::size_t>(
                  std::lower_bound(starts.begin(), starts.end(), current_.begin) - starts.begin()) +
              1;
    }
    status_.set_text(std::to_string(index) + " of " + std::to_string(matches_->size()));
  }
}

}  // namespace velliper
