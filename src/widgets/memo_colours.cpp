// The pane's colours for HTML: the lexer's state found ahead in idle slices,
// each frame lexing only what it shows, from the nearest state before it.
#include <glibmm/main.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>

#include "widgets/memo.h"

namespace velliper {
namespace {

// The lexer's state is kept at every this many bytes.
constexpr std::size_t kColourStep = std::size_t{16} << 10;
constexpr auto kColourSlice = std::chrono::milliseconds(4);

struct Rgb {
  unsigned char red, green, blue;
};

// By HtmlToken. Each keeps 4.5:1 against the theme's view background: white
// (light, high contrast) or near black (dark); text keeps the theme's colour.
constexpr Rgb kLight[kHtmlTokens] = {
    {0, 0, 0},          {0x1A, 0x5F, 0xB4}, {0x98, 0x41, 0x00}, {0x26, 0x6E, 0x2C},
    {0x5E, 0x5C, 0x64}, {0x81, 0x3D, 0x9C}, {0xA5, 0x1D, 0x2D}, {0x0B, 0x6A, 0x4A},
    {0x5E, 0x5C, 0x64}, {0x8A, 0x4B, 0x00},
};
constexpr Rgb kDark[kHtmlTokens] = {
    {0, 0, 0},          {0x99, 0xC1, 0xF1}, {0xFF, 0xBE, 0x6F}, {0x8F, 0xF0, 0xA4},
    {0xB0, 0xAF, 0xB4}, {0xDC, 0x8A, 0xDD}, {0xF6, 0x61, 0x51}, {0x93, 0xDD, 0xC2},
    {0xB0, 0xAF, 0xB4}, {0xF9, 0xF0, 0x6B},
};

double Luminance(const Gdk::RGBA& c) {
  return 0.2126 * c.get_red() + 0.7152 * c.get_green() + 0.0722 * c.get_blue();
}

}  // namespace

std::array<Gdk::RGBA, kHtmlTokens> Memo::Palette() const {
  // Light text means a dark background.
  const Gdk::RGBA text = get_style_context()->get_color();
  const Rgb* colours = Luminance(text) > 0.5 ? kDark : kLight;
  std::array<Gdk::RGBA, kHtmlTokens> palette;
  for (std::size_t i = 0; i < kHtmlTokens; ++i) {
    palette[i].set_rgba(colours[i].red / 255.0, colours[i].green / 255.0, colours[i].blue / 255.0);
  }
  palette[static_cast<std::size_t>(HtmlToken::kText)] = text;
  return palette;
}

void Memo::SetColouring(bool on) {
  if (on == colours_.on) return;
  colours_.on = on;
  RestartColouring();
  canvas_.queue_draw();
}

bool Memo::ColouredTo(std::size_t offset) const {
  return !colours_.points.empty() &&
         (colours_.points.back().at >= std::min(offset, rows_.text().size()));
}

void Memo::RestartColouring() {
  colours_.idle.disconnect();
  colours_.points.clear();
  if (!colours_.on) return;
  colours_.points.push_back({});
  // Below drawing, so that the first frame of a text is never held up.
  colours_.idle = Glib::signal_idle().connect(sigc::mem_fun(*this, &Memo::ColouringPiece),
                                              Glib::PRIORITY_DEFAULT_IDLE + 10);
}

bool Memo::ColouringPiece() {
  const std::string& text = rows_.text();
  const std::size_t last_row = std::min(TopRow() + RowsInView(), rows_.RowCount() - 1);
  const std::size_t bottom = rows_.RowAt(last_row).end;
  const bool shown_before = ColouredTo(bottom);
  const auto until = std::chrono::steady_clock::now() + kColourSlice;
  while (colours_.points.back().at < text.size() && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 16 && colours_.points.back().at < text.size(); ++i) {
      const HtmlLexPoint& last = colours_.points.back();
      colours_.points.push_back(LexHtml(text, last, last.at + kColourStep, nullptr));
    }
  }
  // The rows in view, drawn plain until now, take their colours.
  if (!shown_before) canvas_.queue_draw();
  return colours_.points.back().at < text.size();
}

bool Memo::LexForDrawing(std::size_t begin, std::size_t end) {
  colours_.spans.clear();
  if (!colours_.on || !ColouredTo(begin)) return false;
  auto after = std::upper_bound(
      colours_.points.begin(), colours_.points.end(), begin,
      [](std::size_t offset, const HtmlLexPoint& point) { return offset < point.at; });
  LexHtml(rows_.text(), *(after - 1), end, &colours_.spans);
  colours_.palette = Palette();
  return true;
}

void Memo::ShowColoured(const Cairo::RefPtr<Cairo::Context>& cr, std::size_t begin, double x,
                        double y) {
  // The glyphs as laid out, gathered by font and colour and shown together
  // once the rows are laid out: a call for each run of one colour would cost
  // more than the colours are worth, and colour attributes would have the
  // toolkit split and copy the runs on every frame.
  PangoLayoutLine* line = pango_layout_get_line_readonly(shaping_.layout->gobj(), 0);
  if (line == nullptr) return;
  const auto& spans = colours_.spans;
  auto token_at = [&](std::size_t offset) {
    auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                               [](std::size_t o, const HtmlSpan& span) { return o < span.end; });
    return it == spans.end() || it->begin > offset ? HtmlToken::kText : it->token;
  };
  const double baseline = y + static_cast<double>(shaping_.layout->get_baseline()) / PANGO_SCALE;
  double pen = x;
  for (GSList* l = line->runs; l != nullptr; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    const PangoGlyphString* glyphs = run->glyphs;
    cairo_scaled_font_t* font =
        pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
    bool drawable = font != nullptr;
    for (int g = 0; g < glyphs->num_glyphs && drawable; ++g) {
      drawable = (glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0;
    }
    if (!drawable) {
      // The toolkit draws what no font has, as boxes of its code; plain.
      const Gdk::RGBA& text = colours_.palette[static_cast<std::size_t>(HtmlToken::kText)];
      cairo_t* c = cr->cobj();
      cairo_set_source_rgba(c, text.get_red(), text.get_green(), text.get_blue(), text.get_alpha());
      cairo_move_to(c, pen, baseline);
      pango_cairo_show_glyph_string(c, run->item->analysis.font, run->glyphs);
    }
    for (int g = 0; g < glyphs->num_glyphs; ++g) {
      const PangoGlyphInfo& glyph = glyphs->glyphs[g];
      if (drawable && glyph.glyph != PANGO_GLYPH_EMPTY) {
        const HtmlToken token =
            token_at(begin + static_cast<std::size_t>(run->item->offset + glyphs->log_clusters[g]));
        auto batch = std::find_if(
            colours_.batches.begin(), colours_.batches.end(),
            [&](const GlyphBatch& b) { return b.font.get() == font && b.token == token; });
        if (batch == colours_.batches.end()) {
          batch = colours_.batches.insert(
              batch,
              GlyphBatch{decltype(GlyphBatch::font)(cairo_scaled_font_reference(font)), token, {}});
        }
        batch->glyphs.push_back(
            {glyph.glyph, pen + static_cast<double>(glyph.geometry.x_offset) / PANGO_SCALE,
             baseline + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
      }
      pen += static_cast<double>(glyph.geometry.width) / PANGO_SCALE;
    }
  }
}

void Memo::FlushColoured(const Cairo::RefPtr<Cairo::Context>& cr) {
  cairo_t* c = cr->cobj();
  // Batches kept for the next frame keep their room; those of fonts and
  // colours no longer shown go.
  std::erase_if(colours_.batches, [](const GlyphBatch& batch) { return batch.glyphs.empty(); });
  for (GlyphBatch& batch : colours_.batches) {
    const Gdk::RGBA& shown = colours_.palette[static_cast<std::size_t>(batch.token)];
    cairo_set_source_rgba(c, shown.get_red(), shown.get_green(), shown.get_blue(),
                          shown.get_alpha());
    cairo_set_scaled_font(c, batch.font.get());
    cairo_show_glyphs(c, batch.glyphs.data(), static_cast<int>(batch.glyphs.size()));
    batch.glyphs.clear();
  }
}

}  // namespace velliper
