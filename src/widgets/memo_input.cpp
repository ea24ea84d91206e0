// The pane from the keyboard and the pointer: caret keys, clicks, drags, the
// wheel and the context menu, and the offset under a point.
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <glib.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/eventcontrollerscroll.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/shortcutcontroller.h>

#include <algorithm>
#include <cmath>

#include "text/text_motion.h"
#include "widgets/memo.h"

namespace velliper {

// Turns pointer and key events into moves of one caret and its selection over the text's byte
// offsets. Pointer events arrive on the canvas, keys on the reader's view, which takes the focus.
// A point goes through OffsetAt, which lays out the row under it, and the offset ends in MoveCaret
// or SetSelection; OnKey works out a target offset and ends in MoveCaret too. A press leaves its
// count and word in pointer_ for the drag that follows, and goal_cell lasts across successive
// vertical moves. Shortcuts and the menu run through the action group "memo".
void Memo::ConnectInput() {
  auto scroll = Gtk::EventControllerScroll::create();
  scroll->set_flags(Gtk::EventControllerScroll::Flags::BOTH_AXES);
  scroll->signal_scroll().connect(
      [this, scroll = scroll.get()](double dx, double dy) {
        const auto state = scroll->get_current_event_state();
        if ((state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK) {
          if (dy != 0) Zoom(dy < 0 ? 1 : -1);
          return true;
        }
        if (dy != 0) ScrollRows(dy * 3);
        if (dx != 0) hadjustment_->set_value(hadjustment_->get_value() + dx * 3 * char_width_);
        return true;
      },
      false);
  canvas_.add_controller(scroll);

  // A press places the caret (two select a word, three a line); a drag extends it.
  auto press = Gtk::GestureClick::create();
  press->set_button(GDK_BUTTON_PRIMARY);
  press->signal_pressed().connect([this, press](int presses, double x, double y) {
    const Gdk::ModifierType state = press->get_current_event_state();
    // Control and a single press follow a link; where none lies under the pointer the press goes
    // on below as an ordinary one.
    if ((state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK &&
        presses == 1) {
      if (const auto link = LinkAt(OffsetAt(x, y))) return link_activated_.emit(link->address);
    }
    bool extend = (state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK;
    if (extend && presses == 1) return MoveCaret(OffsetAt(x, y), true);
    OnPress(presses, x, y);
  });
  canvas_.add_controller(press);
  auto motion = Gtk::EventControllerMotion::create();
  motion->signal_motion().connect([this, motion = motion.get()](double x, double y) {
    const bool ctrl = (motion->get_current_event_state() & Gdk::ModifierType::CONTROL_MASK) ==
                      Gdk::ModifierType::CONTROL_MASK;
    canvas_.set_cursor(ctrl && LinkAt(OffsetAt(x, y)) ? "pointer" : "text");
  });
  canvas_.add_controller(motion);
  auto drag = Gtk::GestureDrag::create();
  drag->signal_drag_begin().connect([this](double, double) {
    pointer_.dragging = true;
    caret_.primary_idle.disconnect();
  });
  drag->signal_drag_end().connect([this](double, double) {
    pointer_.dragging = false;
    UpdatePrimary();
  });
  drag->signal_drag_update().connect([this, drag](double dx, double dy) {
    double x = 0, y = 0;
    // The signal gives the distance from the press, not a position: a start of (100, 40) and a
    // distance of (-30, 20) mean the point (70, 60).
    drag->get_start_point(x, y);
    OnDragTo(x + dx, y + dy);
  });
  canvas_.add_controller(drag);

  auto focus = Gtk::EventControllerFocus::create();
  teardown_.push_back(focus->signal_enter().connect([this] { canvas_.queue_draw(); }));
  teardown_.push_back(focus->signal_leave().connect([this] { canvas_.queue_draw(); }));
  reader_.view().add_controller(focus);

  // Before the text widget's own keys.
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) { return OnKey(key, state); }, false);
  reader_.view().add_controller(keys);
  auto shortcuts = Gtk::ShortcutController::create();
  shortcuts->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  BindKeys(*shortcuts, Commands().commands);
  reader_.view().add_controller(shortcuts);

  // The standard menu of a read-only text: Copy and Select All.
  auto actions = Gio::SimpleActionGroup::create();
  actions->add_action("copy", [this] { CopyToClipboard(); });
  actions->add_action("select-all", [this] { SelectAll(); });
  // The action's state puts the check mark on the menu item. An action with a handler of its own
  // does not flip that state when activated, so it has to be set on the action, which the gutter
  // is given here.
  gutter_.SetAction(actions->add_action_bool(
      "line-numbers", [this] { SetLineNumbers(!gutter_.Shown()); }, gutter_.Shown()));
  actions->add_action("zoom-in", [this] { Zoom(1); });
  actions->add_action("zoom-out", [this] { Zoom(-1); });
  actions->add_action("zoom-reset", [this] { Zoom(0); });
  actions->add_action("menu", [this] { PopUpMenuAtCaret(); });
  // The prefix completes the names in Commands() and in the menu: memo.copy finds "copy" here. A
  // name changed in one place and not the others leaves a key or a menu item without effect.
  insert_action_group("memo", actions);
  menu_model_ = Gio::Menu::create();
  menu_model_->append("_Copy", "memo.copy");
  menu_model_->append("Select _All", "memo.select-all");
  auto view = Gio::Menu::create();
  view->append("_Line Numbers", "memo.line-numbers");
  menu_model_->append_section(view);
  menu_.set_menu_model(menu_model_);
  // Closed, by a choice or by Escape, it leaves the focus in the pane.
  teardown_.push_back(menu_.signal_closed().connect([this] { reader_.view().grab_focus(); }));
  menu_.set_parent(canvas_);
  menu_.set_has_arrow(false);
  auto right_click = Gtk::GestureClick::create();
  right_click->set_button(GDK_BUTTON_SECONDARY);
  right_click->signal_pressed().connect([this](int, double x, double y) {
    menu_.set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    menu_.popup();
  });
  canvas_.add_controller(right_click);
}

void Memo::PopUpMenuAtCaret() {
  const std::size_t row = rows_.RowCount() == 0 ? 0 : rows_.RowOf(caret_.cursor);
  const double x = TextLeft() + CaretX() - hadjustment_->get_value();
  const double y =
      kPadding + static_cast<double>(row + 1) * line_height_ - vadjustment_->get_value();
  // Inside the pane, also where the caret is scrolled out of it.
  const int width = std::max(1, canvas_.get_width()), height = std::max(1, canvas_.get_height());
  // Taking both sizes as at least 1 keeps the clamp's upper bound from falling below 0. In a pane
  // 800 wide an x of 950 becomes 799.
  menu_.set_pointing_to(Gdk::Rectangle(std::clamp(static_cast<int>(x), 0, width - 1),
                                       std::clamp(static_cast<int>(y), 0, height - 1), 1, 1));
  menu_.popup();
}

// Lexes from the last kept state at or before the offset instead of from the text's start. With no
// state, as when colouring is off or the text is a diff, there are no links.
std::optional<LinkValue> Memo::LinkAt(std::size_t offset) const {
  const std::optional<HtmlLexPoint> from = colours_.PointBefore(offset);
  if (!from) return std::nullopt;
  // The qualified name picks the free function; unqualified, the member would hide it.
  return velliper::LinkAt(rows_.text(), *from, offset);
}

std::size_t Memo::OffsetAt(double x, double y) {
  if (rows_.RowCount() == 0) return 0;
  double row_f = (y + vadjustment_->get_value() - kPadding) / line_height_;
  // Clamped while still a double, as converting a negative one to an unsigned type is undefined.
  // Points above the first row count as in it, points below the last as in the last.
  std::size_t row =
      static_cast<std::size_t>(std::clamp(row_f, 0.0, static_cast<double>(rows_.RowCount() - 1)));
  const Visible visible = VisiblePartOf(row);
  // LayOutPart fills shaping_.layout as well as giving the part's left edge, so it has to run
  // before the layout is asked for an index.
  const double from_part = x - LayOutPart(visible);
  int index = 0, trailing = 0;
  shaping_.layout->xy_to_index(static_cast<int>(from_part * PANGO_SCALE), 0, index, trailing);
  return AfterCharacters(visible.row, index, trailing);
}

// Pango's index counts bytes from the row's beginning, but its trailing count is in characters,
// which UTF-8 stores in one to four bytes. A row from 100, index 4 and one trailing character of
// two bytes give 106. The result is held to the row's end.
std::size_t Memo::AfterCharacters(TextRows::Row row, int index, int characters) const {
  std::size_t offset = row.begin + static_cast<std::size_t>(index);
  while (characters-- > 0 && offset < row.end) offset = NextCharacter(rows_.text(), offset);
  return std::min(offset, row.end);
}

// Finds the offset one visual step to the left or right, which in mixed text may lie either way in
// the bytes. Pango does the move within the row's shown part; the text's neighbouring characters
// serve outside it and at its ends.
std::size_t Memo::OffsetBeside(bool left) {
  const std::string& text = rows_.text();
  const Visible part = VisiblePartOf(rows_.RowOf(caret_.cursor));
  const bool forward = left == part.right_to_left;
  // Out of the part of a long row that is shown, the step is along the text.
  if (caret_.cursor < part.row.begin || caret_.cursor > part.row.end) {
    return forward ? NextCharacter(text, caret_.cursor) : PreviousCharacter(text, caret_.cursor);
  }
  LayOutPart(part);
  int index = 0, trailing = 0;
  pango_layout_move_cursor_visually(shaping_.layout->gobj(), TRUE,
                                    static_cast<int>(caret_.cursor - part.row.begin), 0,
                                    left ? -1 : 1, &index, &trailing);
  // Past the row's ends, on to the rows before and after it.
  if (index < 0) return PreviousCharacter(text, part.row.begin);
  // Pango reports a move off the beginning as -1 and one off the end as G_MAXINT, neither of which
  // may be used as an index.
  if (index == G_MAXINT) return NextCharacter(text, part.row.end);
  return AfterCharacters(part.row, index, trailing);
}

// Takes fractions and negative counts. UpdateAdjustments keeps the upper value no less than the
// page size, so the clamp's bounds stay in order.
void Memo::ScrollRows(double rows) {
  vadjustment_->set_value(std::clamp(vadjustment_->get_value() + rows * line_height_, 0.0,
                                     vadjustment_->get_upper() - vadjustment_->get_page_size()));
}

const KeyCommandGroup& Memo::Commands() {
  static const KeyCommandGroup group{
      "Pane",
      {
          {"memo.copy",
           "Copy the selection",
           {"<Control>c", "<Control>Insert", "<Control>KP_Insert"}},
          {"memo.select-all", "Select all", {"<Control>a"}},
          {"memo.zoom-in", "Larger text", {"<Control>plus", "<Control>equal", "<Control>KP_Add"}},
          {"memo.zoom-out", "Smaller text", {"<Control>minus", "<Control>KP_Subtract"}},
          {"memo.zoom-reset", "Normal size", {"<Control>0", "<Control>KP_0"}},
          {"memo.menu", "The pane's menu", {"<Shift>F10", "Menu"}},
      }};
  return group;
}

// Returns true for a key it has used and false to let it go on. Cases of the switch that break
// have set `to`, and the one move at the end applies it, extending the selection with Shift.
bool Memo::OnKey(guint key, Gdk::ModifierType state) {
  const bool ctrl = (state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK;
  const bool shift = (state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK;
  const std::string& text = rows_.text();
  const TextRange selected = Selection();
  // One row less than fit, so that a row stays in sight across the step: 500 pixels at 20 a row
  // are 25 rows and a page of 24. A very low pane still moves by one.
  const auto page = static_cast<long>(
      std::max(1.0, std::floor(vadjustment_->get_page_size() / line_height_) - 1));
  auto row = [&] { return rows_.RowAt(rows_.RowOf(caret_.cursor)); };
  std::optional<std::size_t> to;
  bool vertical = false;
  if ((key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) && !ctrl && !shift) {
    const auto link = LinkAt(caret_.cursor);
    if (!link) return false;
    link_activated_.emit(link->address);
    return true;
  }
  switch (key) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: {
      // The arrows go the way they point: in a right-to-left paragraph Left
      // goes on in the text. Without Shift a selection collapses to that side.
      const bool left = key == GDK_KEY_Left || key == GDK_KEY_KP_Left;
      const bool forward = left == directions_.RightToLeft(text, row().begin);
      if (!shift && selected.begin != selected.end && !ctrl)
        to = forward ? selected.end : selected.begin;
      else if (ctrl)
        to = forward ? NextWordEnd(text, caret_.cursor) : PreviousWordStart(text, caret_.cursor);
      else
        to = OffsetBeside(left);
      break;
    }
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      to = OffsetRowsAway(-1);
      vertical = true;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      to = OffsetRowsAway(1);
      vertical = true;
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      ScrollRows(static_cast<double>(-page));
      to = OffsetRowsAway(-page);
      vertical = true;
      break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      ScrollRows(static_cast<double>(page));
      to = OffsetRowsAway(page);
      vertical = true;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      to = ctrl ? 0 : row().begin;
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      to = ctrl ? text.size() : row().end;
      break;
    default:
      return false;
  }
  if (!vertical) caret_.goal_cell.reset();
  MoveCaret(*to, shift);
  return true;
}

std::size_t Memo::OffsetRowsAway(long rows) {
  const std::size_t count = rows_.RowCount();
  const std::size_t from = rows_.RowOf(caret_.cursor);
  // Remembered from the first of a run of vertical moves: from cell 30 through a row of 10 cells,
  // the caret is back at cell 30 in the next long row.
  if (!caret_.goal_cell) caret_.goal_cell = rows_.CellOf(caret_.cursor);
  // Beyond the first or last row the caret goes to the text's start or end.
  if (rows < 0 && static_cast<std::size_t>(-rows) > from) return 0;
  if (rows > 0 && from + static_cast<std::size_t>(rows) >= count) return rows_.text().size();
  return rows_.CaretAtCell(static_cast<std::size_t>(static_cast<long>(from) + rows),
                           *caret_.goal_cell);
}

void Memo::OnPress(int presses, double x, double y) {
  reader_.view().grab_focus();
  caret_.goal_cell.reset();
  pointer_.presses = presses;
  const std::size_t offset = OffsetAt(x, y);
  const std::string& text = rows_.text();
  // Past this line the count is 2 or more, and what it selects is kept in pressed_word for
  // OnDragTo to grow from; a fourth press counts as a third.
  if (presses == 1) return MoveCaret(offset, false);
  TextRange range = presses == 2 ? WordAt(text, offset) : LineAt(text, offset);
  pointer_.pressed_word = range;
  SetSelection(range.begin, range.end);
}

void Memo::OnDragTo(double x, double y) {
  const std::size_t offset = OffsetAt(x, y);
  if (pointer_.presses < 2) return MoveCaret(offset, true);
  // After a double click the selection grows by whole words (lines after a triple).
  const std::string& text = rows_.text();
  TextRange here = pointer_.presses == 2 ? WordAt(text, offset) : LineAt(text, offset);
  if (offset < pointer_.pressed_word.begin) {
    // Going back past the pressed word, the selection is held at that word's end so the word stays
    // in it: with the word at 10 to 15 and the pointer in one at 2 to 6, it runs from 15 back to
    // 2.
    SetSelection(pointer_.pressed_word.end, here.begin);
  } else {
    SetSelection(pointer_.pressed_word.begin, std::max(here.end, pointer_.pressed_word.end));
  }
  ScrollToCaret();
}

}  // namespace velliper
