#pragma once

#include <cairomm/context.h>
#include <gdkmm/rgba.h>
#include <giomm/simpleaction.h>
#include <gtkmm/widget.h>
#include <pangomm/fontdescription.h>
#include <pangomm/layout.h>

#include <cstddef>
#include <string>

#include "text/line_index.h"
#include "text/text_rows.h"

namespace velliper {

// The line numbers left of a pane's text: each line's number on its first
// row, right-aligned, a cell of space before the text.
class LineNumberGutter {
 public:
  // Its layout on `canvas`, the widget it is drawn on.
  void Create(Gtk::Widget& canvas);
  void SetFont(const Pango::FontDescription& font) { layout_->set_font_description(font); }
  // The check item of a menu, kept in the state of the gutter.
  void SetAction(Glib::RefPtr<Gio::SimpleAction> action) { action_ = std::move(action); }

  bool Shown() const { return shown_; }
  void SetShown(bool shown);
  // Its width on the canvas; 0 while hidden.
  double Width() const { return width_; }
  // The text is new: its lines are counted anew.
  void TextChanged() { lines_.Reset(); }
  // Sizes the gutter to the largest line number of `text`, in cells of
  // `cell_width`.
  void Update(const std::string& text, double cell_width);

  // Where the rows are drawn: `padding` from the edges, rows of
  // `row_height` scrolled up by `top`, in cells of `cell_width`.
  struct Grid {
    double padding;
    double cell_width;
    int row_height;
  };
  // Draws the numbers of the rows in view from `first_row`, on a canvas
  // `height` high, in `colour`.
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, const TextRows& rows, std::size_t first_row,
            double top, int height, const Grid& grid, const Gdk::RGBA& colour);

 private:
  bool shown_ = false;
  double width_ = 0;
  LineIndex lines_;
  Glib::RefPtr<Pango::Layout> layout_;
  Glib::RefPtr<Gio::SimpleAction> action_;
};

}  // namespace velliper
