#pragma once

#include <cairo.h>
#include <cairomm/context.h>
#include <pangomm/layout.h>

#include <array>
#include <memory>

#include "output/print_layout.h"

namespace velliper {

// The metrics of the layout's font in the device units of its context.
PrintMetrics MeasurePrintFont(const Glib::RefPtr<Pango::Layout>& layout);

// Draws the pages of one job in the layout's font. Where the font gives every
// printable ASCII character one glyph of the same advance, a piece of them
// is drawn as those glyphs at the places Pango gives them, without laying
// it out again: a long line is thousands of pieces. Anything else is laid
// out by Pango.
class PrintPainter {
 public:
  explicit PrintPainter(Glib::RefPtr<Pango::Layout> layout);

  // The pieces of one page, from the origin of the context, which is the top
  // left corner of the printable area.
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, const PrintPage& page) const;
  bool DrawsGlyphsDirectly() const { return advance_ > 0; }

 private:
  // The glyphs Pango gives `text`, one per character, each of `advance_`
  // and in one font, which becomes font_; false where they are not so.
  bool ShapeOneToOne(std::string_view text, unsigned long* glyphs);

  struct ScaledFontUnref {
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
  };

  Glib::RefPtr<Pango::Layout> layout_;
  int advance_ = 0;      // in Pango units; 0 where every piece goes through Pango
  double baseline_ = 0;  // below a piece's top, in device units
  static constexpr std::size_t kAscii = '~' - ' ' + 1;
  std::array<unsigned long, kAscii> glyphs_{};  // of ' ' to '~'
  std::unique_ptr<cairo_scaled_font_t, ScaledFontUnref> font_;
};

}  // namespace velliper
