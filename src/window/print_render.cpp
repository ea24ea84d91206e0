#include "window/print_render.h"

#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace velliper {
namespace {

void SetText(const Glib::RefPtr<Pango::Layout>& layout, std::string_view text) {
  // The length is passed because a string_view need not end in a NUL.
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

PrintPainter::PrintPainter(Glib::RefPtr<Pango::Layout> layout) : layout_(std::move(layout)) {
  advance_ = FixedAsciiAdvance(layout_);
  if (advance_ == 0) return;
  std::string all;
  std::string pairs;
  for (char c = ' '; c <= '~'; ++c) {
    all += c;
    pairs += {c, c};
  }
  // The same glyphs alone and beside themselves: nothing the font does
  // between characters (a ligature, a contextual form) changes them.
  std::array<unsigned long, 2 * kAscii> doubled{};
  if (!ShapeOneToOne(all, glyphs_.data()) || !ShapeOneToOne(pairs, doubled.data())) {
    advance_ = 0;
    return;
  }
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    if (doubled[2 * i] != glyphs_[i] || doubled[2 * i + 1] != glyphs_[i]) {
      advance_ = 0;
      return;
    }
  }
  SetText(layout_, all);
  baseline_ = static_cast<double>(pango_layout_get_baseline(layout_->gobj())) / PANGO_SCALE;
}

bool PrintPainter::ShapeOneToOne(std::string_view text, unsigned long* glyphs) {
  SetText(layout_, text);
  if (pango_layout_get_line_count(layout_->gobj()) != 1) return false;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_->gobj(), 0);
  if (line->runs == nullptr || line->runs->next != nullptr) return false;
  const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
  const PangoGlyphString* shaped = run->glyphs;
  if (shaped->num_glyphs != static_cast<int>(text.size())) return false;
  for (int i = 0; i < shaped->num_glyphs; ++i) {
    const PangoGlyphInfo& glyph = shaped->glyphs[i];
    if (shaped->log_clusters[i] != i || glyph.geometry.width != advance_ ||
        glyph.geometry.x_offset != 0 || glyph.geometry.y_offset != 0 ||
        (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) {
      return false;
    }
    glyphs[i] = glyph.glyph;
  }
  cairo_scaled_font_t* font =
      pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
  if (font == nullptr) return false;
  if (!font_) font_.reset(cairo_scaled_font_reference(font));
  return font_.get() == font;
}

void PrintPainter::Draw(const Cairo::RefPtr<Cairo::Context>& cr, const PrintPage& page) const {
  cr->set_source_rgb(0, 0, 0);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  for (const PrintPiece& piece : page) {
    if (advance_ > 0 && !piece.text.empty() && PrintableAscii(piece.text)) {
      glyphs.resize(piece.text.size());
      clusters.assign(piece.text.size(), cairo_text_cluster_t{1, 1});
      for (std::size_t i = 0; i < piece.text.size(); ++i) {
        glyphs[i] = {glyphs_[static_cast<std::size_t>(piece.text[i] - ' ')],
                     piece.x + static_cast<double>(advance_) * static_cast<double>(i) / PANGO_SCALE,
                     piece.y + baseline_};
      }
      // The text with its glyphs, as Pango gives a PDF, so that it can be
      // searched and copied.
      cairo_set_scaled_font(cr->cobj(), font_.get());
      cairo_show_text_glyphs(cr->cobj(), piece.text.data(), static_cast<int>(piece.text.size()),
                             glyphs.data(), static_cast<int>(glyphs.size()), clusters.data(),
                             static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
      continue;
    }
    SetText(layout_, piece.text);
    cr->move_to(piece.x, piece.y);
    pango_cairo_show_layout(cr->cobj(), layout_->gobj());
  }
}

}  // namespace velliper
