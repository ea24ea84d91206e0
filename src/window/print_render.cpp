#include "window/print_render.h"

#include <pango/pangocairo.h>

#include <string>

namespace velliper {
namespace {

void SetText(const Glib::RefPtr<Pango::Layout>& layout, std::string_view text) {
  pango_layout_set_text(layout->gobj(), text.data(), static_cast<int>(text.size()));
}

int LogicalWidth(const Glib::RefPtr<Pango::Layout>& layout, std::string_view text) {
  SetText(layout, text);
  int width = 0, height = 0;
  pango_layout_get_size(layout->gobj(), &width, &height);
  return width;
}

// The one advance of every printable ASCII character in Pango units, where
// the font gives them all the same and puts nothing between them (no
// kerning: two of each are as wide as both alone); 0 otherwise.
int FixedAsciiAdvance(const Glib::RefPtr<Pango::Layout>& layout) {
  const int advance = LogicalWidth(layout, "x");
  if (advance <= 0) return 0;
  std::string pairs;
  for (char c = ' '; c <= '~'; ++c) {
    if (LogicalWidth(layout, std::string_view(&c, 1)) != advance) return 0;
    pairs += c;
    pairs += c;
  }
  return LogicalWidth(layout, pairs) == advance * static_cast<int>(pairs.size()) ? advance : 0;
}

bool PrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

PrintMetrics MeasurePrintFont(const Glib::RefPtr<Pango::Layout>& layout) {
  PrintMetrics metrics;
  // A fixed-width font's ASCII is measured by counting: the pages of a large
  // text are laid out without shaping every piece twice.
  const int advance = FixedAsciiAdvance(layout);
  metrics.text_width = [layout, advance](std::string_view text) {
    if (advance > 0 && PrintableAscii(text)) {
      const long long units = static_cast<long long>(advance) * static_cast<long long>(text.size());
      return static_cast<int>((units + PANGO_SCALE - 1) / PANGO_SCALE);
    }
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
