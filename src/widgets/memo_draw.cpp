// Drawing the rows in view, each character on its cells of the grid, with
// the find bar's matches, the selection and the caret.
#include <algorithm>
#include <cmath>

#include "text/utf8.h"
#include "widgets/memo.h"

namespace velliper {

void Memo::SetLayoutText(std::string_view text) {
  pango_layout_set_text(shaping_.layout->gobj(), text.data(), static_cast<int>(text.size()));
}

void Memo::LayOutPart(const Visible& part) {
  std::string_view text = rows_.RowText(part.row);
  // The toolkit breaks lines at these; here they are one row's characters,
  // shown by signs of the same length so that offsets stay as they are.
  shaping_.text.assign(text);
  for (std::size_t i = 0; i < shaping_.text.size(); ++i) {
    auto b = static_cast<unsigned char>(shaping_.text[i]);
    if (b < 0x20 && b != '\t') {
      shaping_.text[i] = ' ';
    } else if (b == 0xC2 && i + 1 < shaping_.text.size() && shaping_.text[i + 1] == '\x85') {
      shaping_.text[i + 1] = '\xB6';  // NEL as the pilcrow
    } else if (b == 0xE2 && i + 2 < shaping_.text.size() && shaping_.text[i + 1] == '\x80' &&
               (shaping_.text[i + 2] == '\xA8' || shaping_.text[i + 2] == '\xA9')) {
      shaping_.text[i + 1] = '\x90';  // line and paragraph separators as the newline sign
      shaping_.text[i + 2] = '\xA4';
    }
  }
  SetLayoutText(shaping_.text);

  // Every character takes its cells of the grid, whatever the font that
  // shows it: wide characters two, marks none, a tab up to its stop.
  // Cells from the part's start to the end of the character at each byte.
  shaping_.cells_to.assign(text.size() + 1, 0);
  std::size_t cell = part.first_cell;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text[i]);
    cell += rows_.CellsAt(part.row.begin + i, cell);
    for (std::size_t k = 1; k <= length && i + k <= text.size(); ++k) {
      shaping_.cells_to[i + k] = cell - part.first_cell;
    }
    i += length;
  }
  const double unit = char_width_ * PANGO_SCALE;
  auto x_of = [&](int index) {
    return static_cast<int>(std::lround(
        static_cast<double>(shaping_.cells_to[static_cast<std::size_t>(index)]) * unit));
  };
  PangoLayoutLine* line = pango_layout_get_line_readonly(shaping_.layout->gobj(), 0);
  if (line == nullptr) return;
  for (GSList* l = line->runs; l != nullptr; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    PangoGlyphString* glyphs = run->glyphs;
    PangoGlyphItemIter iter;
    for (gboolean more = pango_glyph_item_iter_init_start(&iter, run, shaping_.text.c_str()); more;
         more = pango_glyph_item_iter_next_cluster(&iter)) {
      // Glyphs are in visual order: a right-to-left cluster runs backwards.
      const bool forward = iter.start_glyph < iter.end_glyph;
      const int first = forward ? iter.start_glyph : iter.end_glyph + 1;
      const int past = forward ? iter.end_glyph : iter.start_glyph + 1;
      if (past <= first) continue;
      int natural = 0;
      for (int g = first; g < past; ++g) natural += glyphs->glyphs[g].geometry.width;
      const int wanted = x_of(iter.end_index) - x_of(iter.start_index);
      const int extra = wanted - natural;
      glyphs->glyphs[past - 1].geometry.width += extra;
      for (int g = first; g < past; ++g) glyphs->glyphs[g].geometry.x_offset += extra / 2;
    }
  }
}

void Memo::Draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  const double top = vadjustment_->get_value();
  const double left = hadjustment_->get_value();
  const std::size_t count = rows_.RowCount();
  const auto [selection_begin, selection_end] = Selection();
  auto color = get_style_context()->get_color();

  std::size_t first = static_cast<std::size_t>(std::max(0.0, top - kPadding) / line_height_);
  DrawGutter(cr, first, top, height);
  // The bytes the rows in view show, lexed for their colours.
  std::size_t last = first;
  while (last + 1 < count &&
         kPadding + static_cast<double>(last + 1) * line_height_ - top <= height) {
    ++last;
  }
  const bool coloured = count > 0 && first < count &&
                        LexForDrawing(VisiblePartOf(first).row.begin, VisiblePartOf(last).row.end);
  // The text scrolled left passes under the gutter.
  cr->save();
  cr->rectangle(gutter_.width, 0, std::max(0.0, width - gutter_.width), height);
  cr->clip();
  for (std::size_t row = first; row < count; ++row) {
    double y = kPadding + static_cast<double>(row) * line_height_ - top;
    if (y > height) break;
    Visible visible = VisiblePartOf(row);
    TextRows::Row bytes = visible.row;
    LayOutPart(visible);
    double x = TextLeft() - left + static_cast<double>(visible.first_cell) * char_width_;

    // The find bar's matches, then the selection, with a cell for the row's
    // break when that is selected too.
    if (const MatchList* matches = marks_.matches.get()) {
      for (std::size_t i = matches->FirstEndingAfter(bytes.begin);
           i < matches->size() && matches->starts[i] < bytes.end; ++i) {
        if (i == marks_.current) {
          cr->set_source_rgba(1.0, 0.55, 0.0, 0.75);
        } else {
          cr->set_source_rgba(1.0, 0.85, 0.0, 0.45);
        }
        FillSpan(cr, bytes, x, y, std::max(matches->starts[i], bytes.begin),
                 std::min(matches->End(i), bytes.end), 0);
      }
    }
    if (selection_begin < selection_end && selection_end > bytes.begin &&
        selection_begin <= bytes.end) {
      // The theme's colour of selected text, seen through to the text.
      Gdk::RGBA selected;
      if (!get_style_context()->lookup_color("theme_selected_bg_color", selected)) {
        selected.set_rgba(0.21, 0.52, 0.89);
      }
      cr->set_source_rgba(selected.get_red(), selected.get_green(), selected.get_blue(), 0.4);
      FillSpan(cr, bytes, x, y, std::max(selection_begin, bytes.begin),
               std::min(selection_end, bytes.end), selection_end > bytes.end ? char_width_ : 0);
    }
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    if (coloured) {
      ShowColoured(cr, bytes.begin, x, y);
    } else {
      cr->move_to(x, y);
      shaping_.layout->show_in_cairo_context(cr);
    }
  }

  // The caret, where nothing is selected.
  if (reader_.view.has_focus() && caret_.anchor == caret_.cursor && count > 0) {
    std::size_t row = rows_.RowOf(caret_.cursor);
    Visible visible = VisiblePartOf(row);
    TextRows::Row bytes = visible.row;
    LayOutPart(visible);
    int line = 0, x_caret = 0;
    std::size_t at = std::clamp(caret_.cursor, bytes.begin, bytes.end);
    shaping_.layout->index_to_line_x(static_cast<int>(at - bytes.begin), false, line, x_caret);
    double x = TextLeft() - left + static_cast<double>(visible.first_cell) * char_width_ +
               static_cast<double>(x_caret) / PANGO_SCALE;
    double y = kPadding + static_cast<double>(row) * line_height_ - top;
    // In the blanks past a wrapped row's edge the caret waits at the edge.
    if (wrap_) x = std::min(x, static_cast<double>(canvas_.get_width() - kPadding));
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->rectangle(std::floor(x), y, 1, line_height_);
    cr->fill();
  }
  cr->restore();
}

void Memo::UpdateGutter() {
  if (!gutter_.shown) {
    gutter_.width = 0;
    return;
  }
  const std::size_t digits = std::to_string(gutter_.lines.LineCount(rows_.text())).size();
  // A cell of space between the numbers and the text.
  gutter_.width = std::ceil(static_cast<double>(digits + 1) * char_width_);
}

void Memo::DrawGutter(const Cairo::RefPtr<Cairo::Context>& cr, std::size_t first_row, double top,
                      int height) {
  if (!gutter_.shown) return;
  // Dim, as the theme dims secondary text.
  auto color = get_style_context()->get_color();
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(),
                      color.get_alpha() * 0.55);
  gutter_.layout->set_width(static_cast<int>((gutter_.width - char_width_) * PANGO_SCALE));
  const std::string& text = rows_.text();
  std::size_t line = 0;
  for (std::size_t row = first_row; row < rows_.RowCount(); ++row) {
    const double y = kPadding + static_cast<double>(row) * line_height_ - top;
    if (y > height) break;
    const std::size_t begin = rows_.RowAt(row).begin;
    // A wrapped line's number is on its first row only.
    const bool starts_line = begin == 0 || text[begin - 1] == '\n' || text[begin - 1] == '\r';
    if (line == 0) {
      line = gutter_.lines.LineAt(text, begin);
    } else if (starts_line) {
      ++line;
    }
    if (!starts_line) continue;
    gutter_.layout->set_text(std::to_string(line));
    cr->move_to(kPadding, y);
    gutter_.layout->show_in_cairo_context(cr);
  }
}

void Memo::FillSpan(const Cairo::RefPtr<Cairo::Context>& cr, TextRows::Row row, double x, double y,
                    std::size_t from, std::size_t to, double extra) {
  int line = 0, x_from = 0, x_to = 0;
  shaping_.layout->index_to_line_x(static_cast<int>(from - row.begin), false, line, x_from);
  shaping_.layout->index_to_line_x(static_cast<int>(to - row.begin), false, line, x_to);
  cr->rectangle(x + static_cast<double>(x_from) / PANGO_SCALE, y,
                static_cast<double>(x_to - x_from) / PANGO_SCALE + extra, line_height_);
  cr->fill();
}

Memo::Visible Memo::VisiblePartOf(std::size_t row_index) const {
  TextRows::Row row = rows_.RowAt(row_index);
  // Shaping a line of many thousand characters for every frame is slow; a
  // long row is cut to what the pane shows.
  constexpr std::size_t kLong = 2048;
  if (row.end - row.begin <= kLong) return {row, 0};
  const auto first =
      static_cast<std::size_t>(std::max(0.0, hadjustment_->get_value() / char_width_));
  const auto last =
      first + static_cast<std::size_t>((canvas_.get_width() - gutter_.width) / char_width_) + 2;
  TextRows::Place begin = rows_.CharacterAtCell(row_index, first);
  TextRows::Place end = rows_.CharacterAtCell(row_index, last);
  return {{begin.offset, end.offset}, begin.cell};
}

}  // namespace velliper
