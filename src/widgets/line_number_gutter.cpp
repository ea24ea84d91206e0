/*
 * Sizes and paints a right-aligned column of line numbers. Create has to run before Draw, which
 * uses the layout made there, and Update sets the width that Draw fits the numbers into.
 */
#include "widgets/line_number_gutter.h"

#include <cmath>

namespace velliper {

void LineNumberGutter::Create(Gtk::Widget& canvas) {
  layout_ = canvas.create_pango_layout("");
  layout_->set_alignment(Pango::Alignment::RIGHT);
}

void LineNumberGutter::SetShown(bool shown) {
  shown_ = shown;
  if (action_) action_->change_state(shown);
}

void LineNumberGutter::Update(const std::string& text, double cell_width) {
  if (!shown_) {
    width_ = 0;
    return;
  }
  // With 120 lines and cells 8 wide, 3 digits give a width of (3 + 1) * 8 = 32.
  const std::size_t digits = std::to_string(lines_.LineCount(text)).size();
  // A cell of space between the numbers and the text.
  width_ = std::ceil(static_cast<double>(digits + 1) * cell_width);
}

void LineNumberGutter::Draw(const Cairo::RefPtr<Cairo::Context>& cr, const TextRows& rows,
                            std::size_t first_row, double top, int height, const Grid& grid,
                            const Gdk::RGBA& colour) {
  if (!shown_) return;
  cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
  // Pango aligns right within this width, so the cell left out stays blank before the text.
  layout_->set_width(static_cast<int>((width_ - grid.cell_width) * PANGO_SCALE));
  const std::string& text = rows.text();
  std::size_t line = 0;
  for (std::size_t row = first_row; row < rows.RowCount(); ++row) {
    const double y = grid.padding + static_cast<double>(row) * grid.row_height - top;
    if (y > height) break;
    const std::size_t begin = rows.RowAt(row).begin;
    // A wrapped line's number is on its first row only.
    const bool starts_line = begin == 0 || text[begin - 1] == '\n' || text[begin - 1] == '\r';
    // 0 means not known yet: the first row drawn looks its line up, and later rows count on from
    // it.
    if (line == 0) {
      line = lines_.LineAt(text, begin);
    } else if (starts_line) {
      ++line;
    }
    if (!starts_line) continue;
    layout_->set_text(std::to_string(line));
    cr->move_to(grid.padding, y);
    layout_->show_in_cairo_context(cr);
  }
}

}  // namespace velliper
