#include "widgets/find_bar.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>

#include <algorithm>

#include "widgets/accessible.h"

namespace velliper {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// About a millisecond of searching per turn of the main loop.
constexpr std::size_t kPiece = std::size_t{4} << 20;

void NameCloseButton(Gtk::Widget& widget) {
  for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling()) {
    if (GTK_IS_BUTTON(child->gobj())) {
      SetAccessibleName(*child, "Close");
      if (Gtk::Widget* image = child->get_first_child()) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(image->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN,
                                    TRUE, -1);
      }
    }
    NameCloseButton(*child);
  }
}

}  // namespace

FindBar::FindBar(Memo& memo) : memo_(memo) {
  SetAccessibleName(entry_, "Find");
  SetAccessibleName(status_, "Matches");
  entry_.set_hexpand(true);
  status_.set_width_chars(12);
  status_.set_xalign(0);
  box_.append(entry_);
  box_.append(status_);
  set_child(box_);
  set_show_close_button(true);
  connect_entry(entry_);
  // Shown at once: while the bar slides in its entry is not mapped yet, and
  // what the user types straight after Ctrl+F would be lost.
  for (Gtk::Widget* child = get_first_child(); child; child = child->get_next_sibling()) {
    if (GTK_IS_REVEALER(child->gobj()))
      gtk_revealer_set_transition_duration(GTK_REVEALER(child->gobj()), 0);
  }
  // The bar's own close button shows only an image, whose class name would
  // be all a screen reader could say of it.
  NameCloseButton(*this);

  entry_.signal_search_changed().connect([this] { Run(true); });
  entry_.signal_activate().connect([this] { Next(); });
  entry_.signal_next_match().connect([this] { Next(); });
  entry_.signal_previous_match().connect([this] { Previous(); });
  entry_.signal_stop_search().connect([this] { Close(); });
  // Shift+Enter goes back; the entry reports Enter without its modifiers.
  auto keys = Gtk::EventControllerKey::create();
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
  property_search_mode_enabled().signal_changed().connect([this] {
    if (!IsOpen()) memo_.SetMarks({}, 0, kNone);
  });
  // A new view or a new page is searched again.
  text_changed_ = memo_.signal_changed().connect([this] {
    if (IsOpen() && !entry_.get_text().empty()) Run(false);
  });
}

FindBar::~FindBar() {
  counting_.disconnect();
  text_changed_.disconnect();
}

void FindBar::Open() {
  set_search_mode(true);
  entry_.grab_focus();
  entry_.select_region(0, -1);
  if (!entry_.get_text().empty()) Run(true);
}

void FindBar::Close() {
  set_search_mode(false);
  counting_.disconnect();
  memo_.SetMarks({}, 0, kNone);
  memo_.grab_focus();
}

void FindBar::Run(bool show_first) {
  counting_.disconnect();
  matches_.clear();
  counted_to_ = 0;
  counted_ = false;
  current_ = kNone;
  query_ = MakeQuery(std::string(entry_.get_text()));
  const std::string& text = memo_.Text();
  if (query_.needle.empty()) {
    memo_.SetMarks({}, 0, kNone);
    status_.set_text("");
    return;
  }
  // The first match from where the user is, at once.
  std::vector<std::size_t> first;
  if (show_first &&
      FindMatches(text, query_, memo_.Selection().begin, text.size(), first, 1) == 0) {
    FindMatches(text, query_, 0, text.size(), first, 1);
  }
  if (!first.empty()) Show(first.front());
  UpdateStatus();
  counting_ = Glib::signal_idle().connect([this] { return CountPiece(); });
}

bool FindBar::CountPiece() {
  const std::string& text = memo_.Text();
  std::size_t to = std::min(text.size(), counted_to_ + kPiece);
  FindMatches(text, query_, counted_to_, to, matches_);
  counted_to_ = matches_.empty() ? to : std::max(to, matches_.back() + query_.needle.size());
  if (counted_to_ < text.size()) return true;
  counted_ = true;
  memo_.SetMarks(matches_, query_.needle.size(), current_);
  UpdateStatus();
  return false;
}

void FindBar::CountAll() {
  counting_.disconnect();
  while (!counted_ && !query_.needle.empty() && CountPiece()) {
  }
}

void FindBar::Next() {
  if (!IsOpen()) return Open();
  CountAll();
  if (matches_.empty()) return;
  std::size_t from = current_ != kNone ? current_ : memo_.Selection().begin;
  auto next = std::upper_bound(matches_.begin(), matches_.end(), from);
  if (current_ == kNone && next != matches_.begin() && *(next - 1) == from) --next;
  Show(next == matches_.end() ? matches_.front() : *next);
}

void FindBar::Previous() {
  if (!IsOpen()) return Open();
  CountAll();
  if (matches_.empty()) return;
  std::size_t from = current_ != kNone ? current_ : memo_.Selection().begin;
  auto before = std::lower_bound(matches_.begin(), matches_.end(), from);
  Show(before == matches_.begin() ? matches_.back() : *(before - 1));
}

void FindBar::Show(std::size_t match) {
  current_ = match;
  memo_.SelectRange(match, match + query_.needle.size());
  if (counted_) memo_.SetMarks(matches_, query_.needle.size(), current_);
  UpdateStatus();
}

void FindBar::UpdateStatus() {
  if (!counted_) {
    status_.set_text("…");
    return;
  }
  // None is shown yet after a new text: 0 of all of them.
  std::size_t index = 0;
  if (current_ != kNone) {
    index = static_cast<std::size_t>(std::lower_bound(matches_.begin(), matches_.end(), current_) -
                                     matches_.begin()) +
            1;
  }
  status_.set_text(std::to_string(index) + " of " + std::to_string(matches_.size()));
}

}  // namespace velliper
