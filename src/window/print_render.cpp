/*
 * Measures text for the page layout and paints the pages that come of it, both through one Pango
 * layout, so that widths and drawing agree. That layout is scratch space: each measurement or
 * drawn piece replaces its text, while its font must be set beforehand.
 */
#include "window/print_render.h"

#include <pango/pangocairo.h>

namespace velliper {
namespace {

void SetText(const Glib::RefPtr<Pango::Layout>& layout, std::string_view text) {
  // The length is passed because a string_view need not end in a NUL.
  pango_layout_set_text(layout->gobj(), text.data(), static_cast<int>(text.size()));
}

}  // namespace

PrintMetrics MeasurePrintFont(const Glib::RefPtr<Pango::Layout>& layout) {
  PrintMetrics metrics;
  metrics.text_width = [layout](std::string_view text) {
    SetText(layout, text);
    int width = 0, height = 0;
    layout->get_pixel_size(width, height);
    return width;
  };
  SetText(layout, "Xg");
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  metrics.text_height = height;
  auto font_metrics = layout->get_context()->get_metrics(layout->get_font_description());
  // Pango counts 1024 units to a device unit; 11264 + 3072 gives 14, and a fraction is dropped.
  metrics.char_height = (font_metrics.get_ascent() + font_metrics.get_descent()) / PANGO_SCALE;
  metrics.average_char_width = font_metrics.get_approximate_char_width() / PANGO_SCALE;
  return metrics;
}

void DrawPrintPage(const Cairo::RefPtr<Cairo::Context>& cr,
                   const Glib::RefPtr<Pango::Layout>& layout, const PrintPage& page) {
  cr->set_source_rgb(0, 0, 0);
  for (const PrintPiece& piece : page) {
    SetText(layout, piece.text);
    cr->move_to(piece.x, piece.y);
    pango_cairo_show_layout(cr->cobj(), layout->gobj());
  }
}

}  // namespace velliper
