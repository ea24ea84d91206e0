#pragma once

#include <cairo.h>
#include <cairomm/context.h>
#include <gdkmm/rgba.h>
#include <pangomm/layout.h>
#include <sigc++/connection.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/html_lexer.h"

namespace velliper {

// The colours of a pane's HTML: the lexer's state at every few kilobytes,
// found in idle slices after the text is set, and for each frame the spans
// of what it shows, lexed from the nearest state before it. Rows the state
// has not reached are drawn plain until it does.
class PaneColours {
 public:
  // What colouring asks of its pane: the text, where the rows in view end,
  // and a new frame, once rows in view can take their colours.
  struct Pane {
    std::function<const std::string&()> text;
    std::function<std::size_t()> end_in_view;
    std::function<void()> redraw;
  };
  explicit PaneColours(Pane pane);
  ~PaneColours();
  PaneColours(const PaneColours&) = delete;
  PaneColours& operator=(const PaneColours&) = delete;

  bool On() const { return on_; }
  void SetOn(bool on);
  // The text is a unified diff rather than HTML: lines added are in the
  // palette's green (that of attribute values), lines removed in its red
  // (references), hunk heads in its blue (tags), file heads in its purple
  // (doctypes). Off with SetOn.
  void SetDiff();
  bool Diff() const { return diff_; }
  // The text is new: its states are found anew.
  void Restart();
  // Whether the states reach `offset` of the text.
  bool ColouredTo(std::size_t offset) const;
  // The last state found at or before `offset`, while colouring is on.
  std::optional<HtmlLexPoint> PointBefore(std::size_t offset) const;

  // A frame: lexes the bytes [begin, end) in `palette`'s colours; false
  // where colouring is off or the states have not got there yet.
  bool LexForDrawing(std::size_t begin, std::size_t end,
                     const std::array<Gdk::RGBA, kHtmlTokens>& palette);
  // Gathers the glyphs of `layout`, laid out from byte `begin` at (x, y),
  // each in the colour of the span its bytes are in; Flush shows those of
  // every row of the frame.
  void Show(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Pango::Layout>& layout,
            std::size_t begin, double x, double y);
  void Flush(const Cairo::RefPtr<Cairo::Context>& cr);

 private:
  bool Piece();
  // Of the states found, which begin with one at 0.
  const HtmlLexPoint& LastPointAtOrBefore(std::size_t offset) const;

  struct ScaledFontUnref {
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
  };
  struct GlyphBatch {
    std::unique_ptr<cairo_scaled_font_t, ScaledFontUnref> font;
    HtmlToken token;
    std::vector<cairo_glyph_t> glyphs;  // of the frame being drawn
  };

  Pane pane_;
  bool on_ = false;
  bool diff_ = false;
  void DiffSpans(std::size_t begin, std::size_t end);
  std::vector<HtmlLexPoint> points_;  // the first at 0, then one per step
  std::vector<HtmlSpan> spans_;       // of the rows being drawn
  std::array<Gdk::RGBA, kHtmlTokens> palette_;
  std::vector<GlyphBatch> batches_;  // by font and colour
  sigc::connection idle_;
};

}  // namespace velliper
