/*
 * Colours the glyphs of a pane's text from lexer states or, for a diff, from the heads of its
 * lines. Piece extends points_ in idle time, and LexForDrawing starts at the nearest of them to
 * fill spans_ for what a frame shows. A frame needs LexForDrawing first, then Show for its rows,
 * which sorts glyphs into batches_ by those spans, and Flush last, which paints them. A change of
 * text or mode goes through Restart, which drops the states.
 */
#include "widgets/pane_colours.h"

#include <glibmm/main.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace velliper {
namespace {

// The lexer's state is kept at every this many bytes.
constexpr std::size_t kColourStep = std::size_t{16} << 10;
// The clock is read after up to 16 steps, 256 KiB of text, so a slice may run somewhat over this.
constexpr auto kColourSlice = std::chrono::milliseconds(4);

}  // namespace

PaneColours::PaneColours(Pane pane) : pane_(std::move(pane)) {}

PaneColours::~PaneColours() {
  // The idle call is bound to this object and must not outlive it.
  idle_.disconnect();
}

void PaneColours::SetOn(bool on) {
  on_ = on;
  diff_ = false;
  Restart();
}

void PaneColours::SetDiff() {
  on_ = true;
  diff_ = true;
  Restart();
}

void PaneColours::DiffSpans(std::size_t begin, std::size_t end) {
  const std::string& text = pane_.text();
  // A row may begin inside a wrapped line, but the line's head decides its colour, so the search
  // goes back to it. Starting at begin - 1 lets a row just after a newline find that newline and
  // keep its own beginning.
  std::size_t line = text.rfind('\n', begin == 0 ? 0 : begin - 1);
  line = line == std::string::npos || begin == 0 ? 0 : line + 1;
  while (line < std::min(end, text.size())) {
    const std::size_t line_end = std::min(text.find('\n', line), text.size());
    const std::string_view head = std::string_view(text).substr(line, 3);
    HtmlToken token = HtmlToken::kText;
    // The long heads come first, as +++ and --- would also pass the tests for one sign.
    if (head == "+++" || head == "---") {
      token = HtmlToken::kDoctype;
    } else if (head.substr(0, 2) == "@@") {
      token = HtmlToken::kTag;
    } else if (!head.empty() && head[0] == '+') {
      token = HtmlToken::kAttributeValue;
    } else if (!head.empty() && head[0] == '-') {
      token = HtmlToken::kReference;
    }
    if (token != HtmlToken::kText) spans_.push_back({line, line_end, token});
    line = line_end + 1;
  }
}

bool PaneColours::ColouredTo(std::size_t offset) const {
  if (diff_) return on_;
  // An offset past the text's end is taken as the end, since the states go no further.
  return !points_.empty() && (points_.back().at >= std::min(offset, pane_.text().size()));
}

std::optional<HtmlLexPoint> PaneColours::PointBefore(std::size_t offset) const {
  if (!on_ || diff_ || points_.empty()) return std::nullopt;
  return LastPointAtOrBefore(offset);
}

const HtmlLexPoint& PaneColours::LastPointAtOrBefore(std::size_t offset) const {
  // The first point beyond the offset, then one back: of points at 0, 16384 and 32768, offset
  // 20000 gets 16384. The point at 0 guarantees there is one before.
  const auto after =
      std::upper_bound(points_.begin(), points_.end(), offset,
                       [](std::size_t at, const HtmlLexPoint& point) { return at < point.at; });
  return *std::prev(after);
}

void PaneColours::Restart() {
  // Stopped before the points go, as Piece reads the last of them.
  idle_.disconnect();
  points_.clear();
  if (!on_ || diff_) return;
  points_.push_back({});
  // Below drawing, so that the first frame of a text is never held up.
  idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &PaneColours::Piece),
                                      Glib::PRIORITY_DEFAULT_IDLE + 10);
}

bool PaneColours::Piece() {
  const std::string& text = pane_.text();
  const bool shown_before = ColouredTo(pane_.end_in_view());
  const auto until = std::chrono::steady_clock::now() + kColourSlice;
  while (points_.back().at < text.size() && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 16 && points_.back().at < text.size(); ++i) {
      const HtmlLexPoint& last = points_.back();
      points_.push_back(LexHtml(text, last, last.at + kColourStep, nullptr));
    }
  }
  // The rows in view, drawn plain until now, take their colours.
  if (!shown_before) pane_.redraw();
  return points_.back().at < text.size();
}

bool PaneColours::LexForDrawing(std::size_t begin, std::size_t end,
                                const std::array<Gdk::RGBA, kHtmlTokens>& palette) {
  spans_.clear();
  // Reaching begin is enough: the lexing below goes on from there to the end by itself.
  if (!on_ || !ColouredTo(begin)) return false;
  palette_ = palette;
  if (diff_) {
    DiffSpans(begin, end);
    return true;
  }
  LexHtml(pane_.text(), LastPointAtOrBefore(begin), end, &spans_);
  return true;
}

void PaneColours::Show(const Cairo::RefPtr<Cairo::Context>& cr,
                       const Glib::RefPtr<Pango::Layout>& layout, std::size_t begin, double x,
                       double y) {
  // The glyphs as laid out, gathered by font and colour and shown together
  // once the rows are laid out: a call for each run of one colour would cost
  // more than the colours are worth, and colour attributes would have the
  // toolkit split and copy the runs on every frame.
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout->gobj(), 0);
  if (line == nullptr) return;
  const auto& spans = spans_;
  // Spans are in order and apart, so the first that ends after the offset either holds it or
  // begins later. With spans 0 to 5 and 8 to 12, offset 6 finds the second and, lying before it,
  // is plain text.
  auto token_at = [&](std::size_t offset) {
    auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                               [](std::size_t o, const HtmlSpan& span) { return o < span.end; });
    return it == spans.end() || it->begin > offset ? HtmlToken::kText : it->token;
  };
  const double baseline = y + static_cast<double>(layout->get_baseline()) / PANGO_SCALE;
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
      const Gdk::RGBA& text = palette_[static_cast<std::size_t>(HtmlToken::kText)];
      cairo_t* c = cr->cobj();
      cairo_set_source_rgba(c, text.get_red(), text.get_green(), text.get_blue(), text.get_alpha());
      cairo_move_to(c, pen, baseline);
      pango_cairo_show_glyph_string(c, run->item->analysis.font, run->glyphs);
    }
    // Runs already shown as boxes pass through here too, to move the pen past them.
    for (int g = 0; g < glyphs->num_glyphs; ++g) {
      const PangoGlyphInfo& glyph = glyphs->glyphs[g];
      if (drawable && glyph.glyph != PANGO_GLYPH_EMPTY) {
        // Three offsets add up to one in the text: a row from 1000, a run 20 into it and a cluster
        // 3 into the run give byte 1023.
        const HtmlToken token =
            token_at(begin + static_cast<std::size_t>(run->item->offset + glyphs->log_clusters[g]));
        auto batch = std::find_if(batches_.begin(), batches_.end(), [&](const GlyphBatch& b) {
          return b.font.get() == font && b.token == token;
        });
        if (batch == batches_.end()) {
          // Pango lends the font, so the batch takes a reference of its own, which ScaledFontUnref
          // gives back when the batch goes.
          batch = batches_.insert(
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

void PaneColours::Flush(const Cairo::RefPtr<Cairo::Context>& cr) {
  cairo_t* c = cr->cobj();
  // Batches kept for the next frame keep their room; those of fonts and
  // colours no longer shown go.
  std::erase_if(batches_, [](const GlyphBatch& batch) { return batch.glyphs.empty(); });
  for (GlyphBatch& batch : batches_) {
    const Gdk::RGBA& shown = palette_[static_cast<std::size_t>(batch.token)];
    cairo_set_source_rgba(c, shown.get_red(), shown.get_green(), shown.get_blue(),
                          shown.get_alpha());
    cairo_set_scaled_font(c, batch.font.get());
    cairo_show_glyphs(c, batch.glyphs.data(), static_cast<int>(batch.glyphs.size()));
    batch.glyphs.clear();
  }
}

}  // namespace velliper
