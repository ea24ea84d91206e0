/*
 * Builds the pane and carries out the operations that change what it shows: its text, font size,
 * wrapping and line numbers. Clear, SetText and AddLine go through Replace, which drops the state
 * tied to the old text. Replace, a change of zoom, and the wrapping and line number switches then
 * call Relayout. MeasureFont sets the grid, a cell width and a row height, that drawing and
 * scrolling share.
 */
#include "widgets/memo.h"

#include <pangomm/tabarray.h>

#include <algorithm>
#include <cmath>

#include "output/pane_lines.h"
#include "widgets/accessible.h"

namespace velliper {
namespace {

// The sizes zooming steps through, in points.
constexpr int kFontPoints[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48};
// An index into kFontPoints, so 10 points.
constexpr std::size_t kNormalSize = 4;

}  // namespace

Memo::Memo()
    : vadjustment_(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)),
      hadjustment_(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)),
      vbar_(vadjustment_, Gtk::Orientation::VERTICAL),
      hbar_(hadjustment_, Gtk::Orientation::HORIZONTAL) {
  add_css_class("frame");
  canvas_.add_css_class("view");
  canvas_.set_hexpand(true);
  canvas_.set_vexpand(true);
  canvas_.set_cursor("text");
  attach(reader_.widget(), 0, 0);  // under the canvas
  attach(canvas_, 0, 0);
  // The mirror under the canvas is what assistive technology reads, so the drawn text is hidden
  // from it.
  gtk_accessible_update_state(GTK_ACCESSIBLE(canvas_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE,
                              -1);
  attach(vbar_, 1, 0);
  attach(hbar_, 0, 1);
  SetName("Extracted text");
  SetAccessibleNameWithParts(vbar_, "Vertical scroll bar");
  SetAccessibleNameWithParts(hbar_, "Horizontal scroll bar");

  // The order matters: MakeLayouts reads the font, and MeasureFont needs the size index, the
  // layouts and the gutter's own layout.
  shaping_.font = NormalFont();
  shaping_.size_index = kNormalSize;
  MakeLayouts();
  gutter_.Create(canvas_);
  MeasureFont();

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

  ConnectInput();
  SetWordWrap(true);
}

Memo::~Memo() {
  for (auto& connection : teardown_) connection.disconnect();
  caret_.primary_idle.disconnect();
  // A pending idle call must not run on a pane that is gone.
  relayout_.idle.disconnect();
  menu_.unparent();
}

Pango::FontDescription Memo::NormalFont() const {
  Pango::FontDescription font("Monospace");
  font.set_size(kFontPoints[kNormalSize] * PANGO_SCALE);
  return font;
}

void Memo::MakeLayouts() {
  // LayOutPart compares this serial with the canvas's and calls here again when they differ.
  shaping_.context_serial = pango_context_get_serial(canvas_.get_pango_context()->gobj());
  for (std::size_t i = 0; i < shaping_.layouts.size(); ++i) {
    auto context = canvas_.create_pango_context();
    context->set_base_dir(i == 0 ? Pango::Direction::LTR : Pango::Direction::RTL);
    shaping_.layouts[i] = Pango::Layout::create(context);
    // Otherwise Pango would take the direction from the text instead of the context's base
    // direction.
    shaping_.layouts[i]->set_auto_dir(false);
  }
  shaping_.layout = shaping_.layouts[0];
  SetLayoutFont();
}

void Memo::SetLayoutFont() {
  Pango::TabArray tabs(1, true);
  tabs.set_tab(0, Pango::TabAlign::LEFT,
               static_cast<int>(std::lround(char_width_ * TextRows::kTabCells)));
  for (auto& layout : shaping_.layouts) {
    layout->set_font_description(shaping_.font);
    layout->set_tabs(tabs);
  }
}

void Memo::MeasureFont() {
  shaping_.font.set_size(kFontPoints[shaping_.size_index] * PANGO_SCALE);
  shaping_.layout = shaping_.layouts[0];
  shaping_.layout->set_font_description(shaping_.font);
  // The width is averaged over ten characters: 85 pixels give cells 8.5 wide. The height is
  // rounded up to whole pixels and is at least 1, as Draw divides by it.
  SetLayoutText("MMMMMMMMMM");
  Pango::Rectangle ink, logical;
  shaping_.layout->get_extents(ink, logical);
  char_width_ = static_cast<double>(logical.get_width()) / PANGO_SCALE / 10.0;
  line_height_ = std::max(
      1, static_cast<int>(std::ceil(static_cast<double>(logical.get_height()) / PANGO_SCALE)));
  // Only the left-to-right layout has the new font so far, and the tab stops depend on the width
  // just measured.
  SetLayoutFont();
  gutter_.SetFont(shaping_.font);
}

void Memo::Zoom(int step) {
  const std::size_t last = std::size(kFontPoints) - 1;
  std::size_t index = step == 0  ? kNormalSize
                      : step > 0 ? std::min(last, shaping_.size_index + 1)
                                 : (shaping_.size_index > 0 ? shaping_.size_index - 1 : 0);
  // At either end of the sizes the index stays put and nothing is laid out again.
  if (index == shaping_.size_index) return;
  // The caret's row keeps its place in view; a caret out of view leaves the
  // top row where it is.
  const double row_y =
      static_cast<double>(rows_.RowOf(caret_.cursor)) * line_height_ - vadjustment_->get_value();
  const bool shown = row_y >= 0 && row_y < vadjustment_->get_page_size();
  // The row's place in view is taken before this, while line_height_ is still that of the old
  // size.
  shaping_.size_index = index;
  MeasureFont();
  relayout_.caret_y.reset();
  if (shown) relayout_.caret_y = row_y;
  Relayout();
}

// Scrolls the caret's row to caret_y below the top of the view, once per request. For row 50, rows
// 20 high and caret_y 100, the scroll value is 50 * 20 - 100 = 900, kept within the scroll range.
void Memo::PlaceCaretRow() {
  if (!relayout_.caret_y) return;
  const double page = vadjustment_->get_page_size();
  // A taller row near the bottom is moved up so that it shows whole.
  const double y = std::clamp(*relayout_.caret_y, 0.0, std::max(0.0, page - line_height_));
  relayout_.caret_y.reset();
  vadjustment_->set_value(
      std::clamp(static_cast<double>(rows_.RowOf(caret_.cursor)) * line_height_ - y, 0.0,
                 std::max(0.0, vadjustment_->get_upper() - page)));
}

void Memo::Clear() {
  Replace(std::string());
}

void Memo::SetText(std::string text) {
  Replace(std::move(text));
}

void Memo::AddLine(std::string line) {
  // This refers to the pane's own string, so the new text has to be complete before Replace takes
  // it over.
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

void Memo::SetName(const std::string& name) {
  SetAccessibleName(*this, name);
  SetAccessibleName(reader_.widget(), name);
  SetAccessibleName(reader_.view(), name);
}

void Memo::Replace(std::string text) {
  // Rows being laid out belong to the text before.
  relayout_.builder.reset();
  relayout_.idle.disconnect();
  relayout_.caret_y.reset();
  rows_.SetText(std::move(text));
  gutter_.TextChanged();
  directions_.Reset();
  colours_.Restart();
  marks_.matches.reset();  // of the text before
  reader_.TextChanged();
  // Offsets into the old text could lie past the end of the new one.
  caret_.anchor = caret_.cursor = 0;
  caret_.goal_cell.reset();
  Relayout();
  // Emitted last, so that handlers find the new text with its caret and marks already reset.
  changed_.emit();
}

std::vector<std::string_view> Memo::PaneLines() const {
  return velliper::PaneLines(rows_);
}

void Memo::SetLineNumbers(bool shown) {
  gutter_.SetShown(shown);
  // The gutter's width shifts where the text begins, so the rows are laid out again.
  Relayout();
}

void Memo::SetWordWrap(bool wrap) {
  wrap_ = wrap;
  hbar_.set_visible(!wrap);
  Relayout();
}

}  // namespace velliper
