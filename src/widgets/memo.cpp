#include "widgets/memo.h"

#include <gdkmm/clipboard.h>
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollerscroll.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>
#include <pangomm/tabarray.h>

#include <algorithm>
#include <cmath>

#include "output/pane_lines.h"
#include "text/utf8.h"
#include "widgets/accessible.h"
#include "widgets/text_content.h"

namespace velliper {
namespace {

// A text larger than this is wrapped anew a piece at a time, between frames.
constexpr std::size_t kRelayoutAtOnce = 4 * 1024 * 1024;
constexpr std::size_t kRelayoutPiece = 2 * 1024 * 1024;
constexpr gint64 kRelayoutMicroseconds = 8000;

std::size_t CharactersIn(std::string_view text) {
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

}  // namespace

Memo::Memo()
    : font_("Monospace 10"),
      vadjustment_(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)),
      hadjustment_(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)),
      vbar_(vadjustment_, Gtk::Orientation::VERTICAL),
      hbar_(hadjustment_, Gtk::Orientation::HORIZONTAL) {
  add_css_class("frame");
  canvas_.add_css_class("view");
  canvas_.set_hexpand(true);
  canvas_.set_vexpand(true);
  canvas_.set_cursor("text");
  reader_.set_editable(false);
  reader_.set_wrap_mode(Gtk::WrapMode::NONE);
  reader_scroll_.set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::EXTERNAL);
  reader_scroll_.set_child(reader_);
  reader_scroll_.set_opacity(0);
  reader_scroll_.set_can_target(false);
  attach(reader_scroll_, 0, 0);  // under the canvas
  attach(canvas_, 0, 0);
  gtk_accessible_update_state(GTK_ACCESSIBLE(canvas_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE,
                              -1);
  attach(vbar_, 1, 0);
  attach(hbar_, 0, 1);
  SetAccessibleName(*this, "Extracted text");
  SetAccessibleName(reader_, "Extracted text");

  layout_ = canvas_.create_pango_layout("");
  layout_->set_font_description(font_);
  SetLayoutText("MMMMMMMMMM");
  Pango::Rectangle ink, logical;
  layout_->get_extents(ink, logical);
  char_width_ = static_cast<double>(logical.get_width()) / PANGO_SCALE / 10.0;
  line_height_ = std::max(
      1, static_cast<int>(std::ceil(static_cast<double>(logical.get_height()) / PANGO_SCALE)));
  Pango::TabArray tabs(1, true);
  tabs.set_tab(0, Pango::TabAlign::LEFT,
               static_cast<int>(std::lround(char_width_ * TextRows::kTabCells)));
  layout_->set_tabs(tabs);

  canvas_.set_draw_func(sigc::mem_fun(*this, &Memo::Draw));
  canvas_.signal_resize().connect([this](int, int) { Relayout(); });
  // The scroll bars and the focus can still change while the window is
  // taken down, after the pane has gone.
  teardown_.push_back(vadjustment_->signal_value_changed().connect([this] {
    canvas_.queue_draw();
    ScheduleReaderSync();
  }));
  teardown_.push_back(
      hadjustment_->signal_value_changed().connect([this] { canvas_.queue_draw(); }));

  auto scroll = Gtk::EventControllerScroll::create();
  scroll->set_flags(Gtk::EventControllerScroll::Flags::BOTH_AXES);
  scroll->signal_scroll().connect(
      [this](double dx, double dy) {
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
    bool extend = (press->get_current_event_state() & Gdk::ModifierType::SHIFT_MASK) ==
                  Gdk::ModifierType::SHIFT_MASK;
    if (extend && presses == 1) return MoveCaret(OffsetAt(x, y), true);
    OnPress(presses, x, y);
  });
  canvas_.add_controller(press);
  auto drag = Gtk::GestureDrag::create();
  drag->signal_drag_begin().connect([this](double, double) {
    dragging_ = true;
    primary_idle_.disconnect();
  });
  drag->signal_drag_end().connect([this](double, double) {
    dragging_ = false;
    UpdatePrimary();
  });
  drag->signal_drag_update().connect([this, drag](double dx, double dy) {
    double x = 0, y = 0;
    drag->get_start_point(x, y);
    OnDragTo(x + dx, y + dy);
  });
  canvas_.add_controller(drag);

  auto focus = Gtk::EventControllerFocus::create();
  teardown_.push_back(focus->signal_enter().connect([this] { canvas_.queue_draw(); }));
  teardown_.push_back(focus->signal_leave().connect([this] { canvas_.queue_draw(); }));
  reader_.add_controller(focus);

  // Before the text widget's own keys.
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) { return OnKey(key, state); }, false);
  reader_.add_controller(keys);

  // The standard menu of a read-only text: Copy and Select All.
  auto actions = Gio::SimpleActionGroup::create();
  actions->add_action("copy", [this] { CopyToClipboard(); });
  actions->add_action("select-all", [this] { SelectAll(); });
  insert_action_group("memo", actions);
  auto model = Gio::Menu::create();
  model->append("_Copy", "memo.copy");
  model->append("Select _All", "memo.select-all");
  menu_.set_menu_model(model);
  menu_.set_parent(canvas_);
  menu_.set_has_arrow(false);
  auto right_click = Gtk::GestureClick::create();
  right_click->set_button(GDK_BUTTON_SECONDARY);
  right_click->signal_pressed().connect([this](int, double x, double y) {
    menu_.set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    menu_.popup();
  });
  canvas_.add_controller(right_click);

  SetWordWrap(true);
}

Memo::~Memo() {
  for (auto& connection : teardown_) connection.disconnect();
  reader_idle_.disconnect();
  primary_idle_.disconnect();
  relayout_idle_.disconnect();
  menu_.unparent();
}

void Memo::Clear() {
  Replace(std::string());
}

void Memo::SetText(std::string text) {
  Replace(std::move(text));
}

void Memo::AddLine(std::string line) {
  const std::string& rest = rows_.text();
  // Grown in place where the string has room, so that a large line is not
  // held twice while it is added.
  if (line.capacity() < line.size() + 2 + rest.size()) {
    std::string larger;
    larger.reserve(line.size() + 2 + rest.size());
    larger += line;
    line = std::move(larger);
  }
  line += "\r\n";
  line += rest;
  Replace(std::move(line));
}

void Memo::Replace(std::string text) {
  // Rows being laid out belong to the text before.
  relayout_.reset();
  relayout_idle_.disconnect();
  rows_.SetText(std::move(text));
  marks_.clear();  // of the text before
  reader_stale_ = true;
  anchor_ = cursor_ = 0;
  goal_cell_.reset();
  Relayout();
  changed_.emit();
}

std::vector<std::string_view> Memo::PaneLines() const {
  return velliper::PaneLines(rows_);
}

void Memo::Relayout() {
  int width = canvas_.get_width();
  std::size_t columns = 0;
  // A pane that has no width yet is not shown, and wraps nothing.
  if (wrap_ && width > 0) {
    double usable = std::max(0, width - 2 * kPadding);
    columns = std::max<std::size_t>(1, static_cast<std::size_t>(usable / char_width_));
  }
  if (columns == rows_.columns()) {
    relayout_.reset();
    relayout_idle_.disconnect();
  } else if (rows_.text().size() <= kRelayoutAtOnce) {
    KeepingTheTopRow([&] { rows_.SetColumns(columns); });
  } else if (!relayout_ || relayout_columns_ != columns) {
    // The rows before stay shown until the new ones are ready.
    relayout_.emplace(rows_.Relayout(columns));
    relayout_columns_ = columns;
    if (!relayout_idle_.connected()) {
      relayout_idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &Memo::RelayoutPiece),
                                                   Glib::PRIORITY_DEFAULT_IDLE);
    }
  }
  UpdateAdjustments();
  canvas_.queue_draw();
  ScheduleReaderSync();
}

bool Memo::RelayoutPiece() {
  const gint64 until = g_get_monotonic_time() + kRelayoutMicroseconds;
  while (!relayout_->Advance(kRelayoutPiece)) {
    if (g_get_monotonic_time() >= until) return true;
  }
  KeepingTheTopRow([&] { rows_.Adopt(relayout_->Take()); });
  relayout_.reset();
  canvas_.queue_draw();
  ScheduleReaderSync();
  return false;
}

void Memo::KeepingTheTopRow(const std::function<void()>& relayout) {
  const std::size_t top = rows_.RowAt(TopRow()).begin;
  relayout();
  UpdateAdjustments();
  vadjustment_->set_value(static_cast<double>(rows_.RowOf(top)) * line_height_);
}

void Memo::UpdateAdjustments() {
  double height = std::max(1, canvas_.get_height());
  double width = std::max(1, canvas_.get_width());
  double content = static_cast<double>(rows_.RowCount()) * line_height_ + 2 * kPadding;
  vadjustment_->configure(std::min(vadjustment_->get_value(), std::max(0.0, content - height)), 0,
                          std::max(content, height), line_height_, height * 0.9, height);
  double wide =
      wrap_ ? width : static_cast<double>(rows_.WidestRowCells()) * char_width_ + 2 * kPadding;
  hadjustment_->configure(std::min(hadjustment_->get_value(), std::max(0.0, wide - width)), 0,
                          std::max(wide, width), char_width_, width * 0.9, width);
}

std::size_t Memo::TopRow() const {
  return std::min(static_cast<std::size_t>(vadjustment_->get_value() / line_height_),
                  rows_.RowCount() - 1);
}

void Memo::SetLayoutText(std::string_view text) {
  pango_layout_set_text(layout_->gobj(), text.data(), static_cast<int>(text.size()));
}

void Memo::LayOutPart(const Visible& part) {
  std::string_view text = rows_.RowText(part.row);
  // The toolkit breaks lines at these; here they are one row's characters,
  // shown by signs of the same length so that offsets stay as they are.
  layout_text_.assign(text);
  for (std::size_t i = 0; i < layout_text_.size(); ++i) {
    auto b = static_cast<unsigned char>(layout_text_[i]);
    if (b < 0x20 && b != '\t') {
      layout_text_[i] = ' ';
    } else if (b == 0xC2 && i + 1 < layout_text_.size() && layout_text_[i + 1] == '\x85') {
      layout_text_[i + 1] = '\xB6';  // NEL as the pilcrow
    } else if (b == 0xE2 && i + 2 < layout_text_.size() && layout_text_[i + 1] == '\x80' &&
               (layout_text_[i + 2] == '\xA8' || layout_text_[i + 2] == '\xA9')) {
      layout_text_[i + 1] = '\x90';  // line and paragraph separators as the newline sign
      layout_text_[i + 2] = '\xA4';
    }
  }
  SetLayoutText(layout_text_);

  // Every character takes its cells of the grid, whatever the font that
  // shows it: wide characters two, marks none, a tab up to its stop.
  // Cells from the part's start to the end of the character at each byte.
  cells_to_.assign(text.size() + 1, 0);
  std::size_t cell = part.first_cell;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text[i]);
    cell += rows_.CellsAt(part.row.begin + i, cell);
    for (std::size_t k = 1; k <= length && i + k <= text.size(); ++k) {
      cells_to_[i + k] = cell - part.first_cell;
    }
    i += length;
  }
  const double unit = char_width_ * PANGO_SCALE;
  auto x_of = [&](int index) {
    return static_cast<int>(
        std::lround(static_cast<double>(cells_to_[static_cast<std::size_t>(index)]) * unit));
  };
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_->gobj(), 0);
  if (line == nullptr) return;
  for (GSList* l = line->runs; l != nullptr; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    PangoGlyphString* glyphs = run->glyphs;
    PangoGlyphItemIter iter;
    for (gboolean more = pango_glyph_item_iter_init_start(&iter, run, layout_text_.c_str()); more;
         more = pango_glyph_item_iter_next_cluster(&iter)) {
      // Glyphs are in visual order: a right-to-left cluster runs backwards.
      const bool forward = iter.start_glyph < iter.end_glyph;
      const int first = forward ? iter.start_glyph : iter.end_glyph + 1;
      const int past = forward ? iter.end_glyph : iter.start_glyph + 1;
      if (past <= first) continue;
      int natural = 0;
      for (int g = first; g < past; ++g) natural += glyphs->glyphs[g].geometry.width;
      const int wanted = x_of(iter.end_index) - x_of(iter.start_index);
      const int extra = wanted - natural;
      glyphs->glyphs[past - 1].geometry.width += extra;
      for (int g = first; g < past; ++g) glyphs->glyphs[g].geometry.x_offset += extra / 2;
    }
  }
}

void Memo::Draw(const Cairo::RefPtr<Cairo::Context>& cr, int, int height) {
  const double top = vadjustment_->get_value();
  const double left = hadjustment_->get_value();
  const std::size_t count = rows_.RowCount();
  const std::size_t selection_begin = std::min(anchor_, cursor_);
  const std::size_t selection_end = std::max(anchor_, cursor_);
  auto color = get_style_context()->get_color();

  std::size_t first = static_cast<std::size_t>(std::max(0.0, top - kPadding) / line_height_);
  for (std::size_t row = first; row < count; ++row) {
    double y = kPadding + static_cast<double>(row) * line_height_ - top;
    if (y > height) break;
    Visible visible = VisiblePartOf(row);
    TextRows::Row bytes = visible.row;
    LayOutPart(visible);
    double x = kPadding - left + static_cast<double>(visible.first_cell) * char_width_;

    // The find bar's matches, then the selection, with a cell for the row's
    // break when that is selected too.
    if (!marks_.empty()) {
      std::size_t reach = bytes.begin >= mark_length_ ? bytes.begin - mark_length_ + 1 : 0;
      for (auto it = std::lower_bound(marks_.begin(), marks_.end(), reach);
           it != marks_.end() && *it < bytes.end; ++it) {
        if (*it == current_mark_) {
          cr->set_source_rgba(1.0, 0.55, 0.0, 0.75);
        } else {
          cr->set_source_rgba(1.0, 0.85, 0.0, 0.45);
        }
        FillSpan(cr, bytes, x, y, std::max(*it, bytes.begin),
                 std::min(*it + mark_length_, bytes.end), 0);
      }
    }
    if (selection_begin < selection_end && selection_end > bytes.begin &&
        selection_begin <= bytes.end) {
      // The theme's colour of selected text, seen through to the text.
      Gdk::RGBA selected;
      if (!get_style_context()->lookup_color("theme_selected_bg_color", selected)) {
        selected.set_rgba(0.21, 0.52, 0.89);
      }
      cr->set_source_rgba(selected.get_red(), selected.get_green(), selected.get_blue(), 0.4);
      FillSpan(cr, bytes, x, y, std::max(selection_begin, bytes.begin),
               std::min(selection_end, bytes.end), selection_end > bytes.end ? char_width_ : 0);
    }
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->move_to(x, y);
    layout_->show_in_cairo_context(cr);
  }

  // The caret, where nothing is selected.
  if (reader_.has_focus() && anchor_ == cursor_ && count > 0) {
    std::size_t row = rows_.RowOf(cursor_);
    Visible visible = VisiblePartOf(row);
    TextRows::Row bytes = visible.row;
    LayOutPart(visible);
    int line = 0, x_caret = 0;
    std::size_t at = std::clamp(cursor_, bytes.begin, bytes.end);
    layout_->index_to_line_x(static_cast<int>(at - bytes.begin), false, line, x_caret);
    double x = kPadding - left + static_cast<double>(visible.first_cell) * char_width_ +
               static_cast<double>(x_caret) / PANGO_SCALE;
    double y = kPadding + static_cast<double>(row) * line_height_ - top;
    // In the blanks past a wrapped row's edge the caret waits at the edge.
    if (wrap_) x = std::min(x, static_cast<double>(canvas_.get_width() - kPadding));
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->rectangle(std::floor(x), y, 1, line_height_);
    cr->fill();
  }
}

void Memo::FillSpan(const Cairo::RefPtr<Cairo::Context>& cr, TextRows::Row row, double x, double y,
                    std::size_t from, std::size_t to, double extra) {
  int line = 0, x_from = 0, x_to = 0;
  layout_->index_to_line_x(static_cast<int>(from - row.begin), false, line, x_from);
  layout_->index_to_line_x(static_cast<int>(to - row.begin), false, line, x_to);
  cr->rectangle(x + static_cast<double>(x_from) / PANGO_SCALE, y,
                static_cast<double>(x_to - x_from) / PANGO_SCALE + extra, line_height_);
  cr->fill();
}

Memo::Visible Memo::VisiblePartOf(std::size_t row_index) const {
  TextRows::Row row = rows_.RowAt(row_index);
  // Shaping a line of many thousand characters for every frame is slow; a
  // long row is cut to what the pane shows.
  constexpr std::size_t kLong = 2048;
  if (row.end - row.begin <= kLong) return {row, 0};
  const auto first =
      static_cast<std::size_t>(std::max(0.0, hadjustment_->get_value() / char_width_));
  const auto last = first + static_cast<std::size_t>(canvas_.get_width() / char_width_) + 2;
  TextRows::Place begin = rows_.CharacterAtCell(row_index, first);
  TextRows::Place end = rows_.CharacterAtCell(row_index, last);
  return {{begin.offset, end.offset}, begin.cell};
}

std::size_t Memo::OffsetAt(double x, double y) {
  if (rows_.RowCount() == 0) return 0;
  double row_f = (y + vadjustment_->get_value() - kPadding) / line_height_;
  std::size_t row =
      static_cast<std::size_t>(std::clamp(row_f, 0.0, static_cast<double>(rows_.RowCount() - 1)));
  Visible visible = VisiblePartOf(row);
  TextRows::Row bytes = visible.row;
  LayOutPart(visible);
  int index = 0, trailing = 0;
  double from_row_start = x + hadjustment_->get_value() - kPadding -
                          static_cast<double>(visible.first_cell) * char_width_;
  layout_->xy_to_index(static_cast<int>(from_row_start * PANGO_SCALE), 0, index, trailing);
  std::size_t offset = bytes.begin + static_cast<std::size_t>(index);
  const char* p = rows_.text().data() + offset;
  while (trailing-- > 0 && offset < bytes.end) {
    const char* next = g_utf8_next_char(p);
    offset += static_cast<std::size_t>(next - p);
    p = next;
  }
  return std::min(offset, bytes.end);
}

void Memo::ScrollRows(double rows) {
  vadjustment_->set_value(std::clamp(vadjustment_->get_value() + rows * line_height_, 0.0,
                                     vadjustment_->get_upper() - vadjustment_->get_page_size()));
}

bool Memo::OnKey(guint key, Gdk::ModifierType state) {
  const bool ctrl = (state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK;
  const bool shift = (state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK;
  const std::string& text = rows_.text();
  const TextRange selected = Selection();
  const auto page = static_cast<long>(
      std::max(1.0, std::floor(vadjustment_->get_page_size() / line_height_) - 1));
  auto row = [&] { return rows_.RowAt(rows_.RowOf(cursor_)); };
  std::optional<std::size_t> to;
  bool vertical = false;
  switch (key) {
    case GDK_KEY_a:
    case GDK_KEY_A:
      if (!ctrl) return false;
      SelectAll();
      return true;
    case GDK_KEY_c:
    case GDK_KEY_C:
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
      if (!ctrl) return false;
      CopyToClipboard();
      return true;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      // Without Shift a selection collapses to its side first.
      if (!shift && selected.begin != selected.end && !ctrl)
        to = selected.begin;
      else
        to = ctrl ? PreviousWordStart(text, cursor_) : PreviousCharacter(text, cursor_);
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      if (!shift && selected.begin != selected.end && !ctrl)
        to = selected.end;
      else
        to = ctrl ? NextWordEnd(text, cursor_) : NextCharacter(text, cursor_);
      break;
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
  if (!vertical) goal_cell_.reset();
  MoveCaret(*to, shift);
  return true;
}

std::size_t Memo::OffsetRowsAway(long rows) {
  const std::size_t count = rows_.RowCount();
  const std::size_t from = rows_.RowOf(cursor_);
  if (!goal_cell_) goal_cell_ = rows_.CellOf(cursor_);
  // Beyond the first or last row the caret goes to the text's start or end.
  if (rows < 0 && static_cast<std::size_t>(-rows) > from) return 0;
  if (rows > 0 && from + static_cast<std::size_t>(rows) >= count) return rows_.text().size();
  return rows_.CaretAtCell(static_cast<std::size_t>(static_cast<long>(from) + rows), *goal_cell_);
}

void Memo::MoveCaret(std::size_t offset, bool extend) {
  SetSelection(extend ? anchor_ : offset, offset);
  ScrollToCaret();
}

void Memo::SetSelection(std::size_t anchor, std::size_t cursor) {
  const std::size_t size = rows_.text().size();
  anchor_ = std::min(anchor, size);
  cursor_ = std::min(cursor, size);
  canvas_.queue_draw();
  ScheduleReaderSync();
  SelectionChanged();
}

void Memo::ScrollToCaret() {
  if (rows_.RowCount() == 0) return;
  const std::size_t row_index = rows_.RowOf(cursor_);
  const double y = static_cast<double>(row_index) * line_height_;
  const double top = vadjustment_->get_value();
  const double page = vadjustment_->get_page_size();
  if (y < top) {
    vadjustment_->set_value(y);
  } else if (y + line_height_ + 2 * kPadding > top + page) {
    vadjustment_->set_value(
        std::min(y + line_height_ + 2 * kPadding - page, vadjustment_->get_upper() - page));
  }
  if (wrap_) return;
  const double x = static_cast<double>(rows_.CellOf(cursor_)) * char_width_;
  const double left = hadjustment_->get_value();
  const double width = hadjustment_->get_page_size();
  if (x < left) {
    hadjustment_->set_value(std::max(0.0, x - width / 4));
  } else if (x + char_width_ + 2 * kPadding > left + width) {
    hadjustment_->set_value(std::min(x + char_width_ + 2 * kPadding - width * 3 / 4,
                                     hadjustment_->get_upper() - width));
  }
}

void Memo::OnPress(int presses, double x, double y) {
  reader_.grab_focus();
  goal_cell_.reset();
  presses_ = presses;
  const std::size_t offset = OffsetAt(x, y);
  const std::string& text = rows_.text();
  if (presses == 1) return MoveCaret(offset, false);
  TextRange range = presses == 2 ? WordAt(text, offset) : LineAt(text, offset);
  pressed_word_ = range;
  SetSelection(range.begin, range.end);
}

void Memo::OnDragTo(double x, double y) {
  const std::size_t offset = OffsetAt(x, y);
  if (presses_ < 2) return MoveCaret(offset, true);
  // After a double click the selection grows by whole words (lines after a triple).
  const std::string& text = rows_.text();
  TextRange here = presses_ == 2 ? WordAt(text, offset) : LineAt(text, offset);
  if (offset < pressed_word_.begin) {
    SetSelection(pressed_word_.end, here.begin);
  } else {
    SetSelection(pressed_word_.begin, std::max(here.end, pressed_word_.end));
  }
  ScrollToCaret();
}

void Memo::SelectionChanged() {
  // Once per burst of changes, so that a selection grown key by key is
  // copied once; a drag's selection is taken when the button is released.
  if (dragging_ || primary_idle_.connected()) return;
  primary_idle_ = Glib::signal_idle().connect([this] {
    UpdatePrimary();
    return false;
  });
}

void Memo::ScheduleReaderSync() {
  if (reader_idle_.connected()) return;
  reader_idle_ = Glib::signal_idle().connect([this] {
    SyncReader();
    return false;
  });
}

void Memo::SyncReader() {
  // Rows above and below the view, so that reading on needs no scroll first.
  constexpr std::size_t kAround = 40;
  // A bound for rows of many megabytes; what lies beyond is read after a scroll.
  constexpr std::size_t kMostBytes = 64 * 1024;
  const std::string& text = rows_.text();
  const std::size_t count = rows_.RowCount();
  const std::size_t top = TopRow();
  const auto shown =
      static_cast<std::size_t>(std::ceil(vadjustment_->get_page_size() / line_height_)) + 1;
  const std::size_t first = top > kAround ? top - kAround : 0;
  const std::size_t last = std::min(count, top + shown + kAround);
  std::size_t begin = count > 0 ? rows_.RowAt(std::min(first, count - 1)).begin : 0;
  std::size_t end = last > 0 ? rows_.RowAt(last - 1).end : 0;
  if (end > begin + kMostBytes) {
    end = begin + kMostBytes;
    while (end > begin && IsContinuationByte(text[end])) --end;
  }
  auto buffer = reader_.get_buffer();
  if (reader_stale_ || begin != reader_begin_ || end != reader_end_) {
    buffer->set_text(text.data() + begin, text.data() + end);
    reader_begin_ = begin;
    reader_end_ = end;
    reader_stale_ = false;
  }
  auto iter_at = [&](std::size_t byte) {
    byte = std::clamp(byte, begin, end);
    return buffer->get_iter_at_offset(
        static_cast<int>(CharactersIn({text.data() + begin, byte - begin})));
  };
  // The caret only: a selection in the reader's buffer would take the
  // primary selection over with the part of the text it holds.
  buffer->place_cursor(iter_at(cursor_));
}

void Memo::UpdatePrimary() {
  primary_idle_.disconnect();
  auto primary = canvas_.get_primary_clipboard();
  if (anchor_ != cursor_) {
    primary->set_content(TextContent(SelectedText()));
  } else if (primary->is_local()) {
    primary->unset_content();
  }
}

void Memo::ResetCaret() {
  anchor_ = cursor_ = 0;
  goal_cell_.reset();
  vadjustment_->set_value(0);
  hadjustment_->set_value(0);
  canvas_.queue_draw();
}

void Memo::Select(std::size_t start, std::size_t length) {
  const std::string& text = rows_.text();
  auto byte_of = [&](std::size_t characters) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (characters-- > 0 && p < end) p = g_utf8_next_char(p);
    return static_cast<std::size_t>(std::min(p, end) - text.data());
  };
  SetSelection(byte_of(start), byte_of(start + length));
}

std::size_t Memo::SelectionLength() const {
  TextRange selected = Selection();
  return CharactersIn({rows_.text().data() + selected.begin, selected.end - selected.begin});
}

std::string Memo::SelectedText() const {
  std::size_t begin = std::min(anchor_, cursor_);
  std::size_t end = std::max(anchor_, cursor_);
  return rows_.text().substr(begin, end - begin);
}

void Memo::SelectAll() {
  SetSelection(0, rows_.text().size());
}

void Memo::SelectRange(std::size_t begin, std::size_t end) {
  goal_cell_.reset();
  SetSelection(begin, end);
  ScrollToCaret();
}

void Memo::SetMarks(std::vector<std::size_t> starts, std::size_t length, std::size_t current) {
  marks_ = std::move(starts);
  mark_length_ = length;
  current_mark_ = current;
  canvas_.queue_draw();
}

void Memo::CopyToClipboard() {
  if (anchor_ != cursor_) get_clipboard()->set_content(TextContent(SelectedText()));
}

void Memo::SetWordWrap(bool wrap) {
  wrap_ = wrap;
  hbar_.set_visible(!wrap);
  Relayout();
}

}  // namespace velliper
