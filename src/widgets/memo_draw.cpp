// Drawing the rows in view, each character on its cells of the grid, with
// the find bar's matches, the selection and the caret.
#include <glib.h>

#include <algorithm>
#include <cmath>

#include "text/utf8.h"
#include "widgets/memo.h"

namespace velliper {
namespace {

// Scripts whose letters join their neighbours, by cursive forms or by a
// headline: the grid would pull them apart.
bool JoinsLetters(int script) {
  switch (static_cast<GUnicodeScript>(script)) {
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_SYRIAC:
    case G_UNICODE_SCRIPT_NKO:
    case G_UNICODE_SCRIPT_MANDAIC:
    case G_UNICODE_SCRIPT_MONGOLIAN:
    case G_UNICODE_SCRIPT_PHAGS_PA:
    case G_UNICODE_SCRIPT_MANICHAEAN:
    case G_UNICODE_SCRIPT_PSALTER_PAHLAVI:
    case G_UNICODE_SCRIPT_SOGDIAN:
    case G_UNICODE_SCRIPT_HANIFI_ROHINGYA:
    case G_UNICODE_SCRIPT_ADLAM:
    case G_UNICODE_SCRIPT_DEVANAGARI:
    case G_UNICODE_SCRIPT_BENGALI:
    case G_UNICODE_SCRIPT_GURMUKHI:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Memo::SetLayoutText(std::string_view text) {
  pango_layout_set_text(shaping_.layout->gobj(), text.data(), static_cast<int>(text.size()));
}

double Memo::LayOutPart(const Visible& part) {
  if (pango_context_get_serial(canvas_.get_pango_context()->gobj()) != shaping_.context_serial) {
    MakeLayouts();
  }
  shaping_.layout = shaping_.layouts[part.right_to_left ? 1 : 0];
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
  // A group of glyphs takes the cells of its characters, its glyphs
  // centred in them as they are.
  auto fit = [&](PangoGlyphString* glyphs, int first, int past, int start_index, int end_index) {
    int natural = 0;
    for (int g = first; g < past; ++g) natural += glyphs->glyphs[g].geometry.width;
    const int extra = x_of(end_index) - x_of(start_index) - natural;
    glyphs->glyphs[past - 1].geometry.width += extra;
    for (int g = first; g < past; ++g) glyphs->glyphs[g].geometry.x_offset += extra / 2;
  };
  const double cells = static_cast<double>(shaping_.cells_to.back());
  const double left = TextLeft() - hadjustment_->get_value();
  // A right-to-left part runs back from the right edge, as its cells count.
  const double x =
      part.right_to_left
          ? left + RightEdge() - (static_cast<double>(part.first_cell) + cells) * char_width_
          : left + static_cast<double>(part.first_cell) * char_width_;
  PangoLayoutLine* line = pango_layout_get_line_readonly(shaping_.layout->gobj(), 0);
  if (line == nullptr) return x;
  for (GSList* l = line->runs; l != nullptr; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    // Each cluster is a group, but that a word of a joining script is one.
    const bool joins = JoinsLetters(run->item->analysis.script);
    struct Group {
      int first, past, start_index, end_index;
    };
    std::optional<Group> group;
    PangoGlyphItemIter iter;
    for (gboolean more = pango_glyph_item_iter_init_start(&iter, run, shaping_.text.c_str()); more;
         more = pango_glyph_item_iter_next_cluster(&iter)) {
      // Glyphs are in visual order: a right-to-left cluster runs backwards.
      const bool forward = iter.start_glyph < iter.end_glyph;
      const int first = forward ? iter.start_glyph : iter.end_glyph + 1;
      const int past = forward ? iter.end_glyph : iter.start_glyph + 1;
      if (past <= first) continue;
      const char lead = shaping_.text[static_cast<std::size_t>(iter.start_index)];
      const bool joined = joins && lead != ' ' && lead != '\t';
      if (group && joined) {
        group->first = std::min(group->first, first);
        group->past = std::max(group->past, past);
        group->end_index = iter.end_index;
        continue;
      }
      if (group) {
        fit(run->glyphs, group->first, group->past, group->start_index, group->end_index);
        group.reset();
      }
      if (joined) {
        group = Group{first, past, iter.start_index, iter.end_index};
      } else {
        fit(run->glyphs, first, past, iter.start_index, iter.end_index);
      }
    }
    if (group) fit(run->glyphs, group->first, group->past, group->start_index, group->end_index);
  }
  return x;
}

double Memo::RightEdge() const {
  return wrap_ ? static_cast<double>(rows_.columns()) * char_width_
               : hadjustment_->get_upper() - 2 * kPadding;
}

double Memo::CaretX() {
  const Visible part = VisiblePartOf(rows_.RowOf(caret_.cursor));
  if (caret_.cursor < part.row.begin || caret_.cursor > part.row.end) {
    // Out of the part of a long row that is shown: where the grid puts it.
    const double cells = static_cast<double>(rows_.CellOf(caret_.cursor)) * char_width_;
    return part.right_to_left ? RightEdge() - cells : cells;
  }
  const double x = LayOutPart(part);
  return x + IndexX(caret_.cursor - part.row.begin) - TextLeft() + hadjustment_->get_value();
}

double Memo::IndexX(std::size_t index) const {
  const std::string& text = shaping_.text;
  int line = 0, x = 0;
  if (index > 0 && index >= text.size()) {
    // The toolkit puts the end of a right-to-left line at its right; it is
    // beside the last character, on the side that character runs to.
    const std::size_t last = PreviousCharacter(text, text.size());
    shaping_.layout->index_to_line_x(static_cast<int>(last), true, line, x);
  } else {
    shaping_.layout->index_to_line_x(static_cast<int>(index), false, line, x);
  }
  return static_cast<double>(x) / PANGO_SCALE;
}

void Memo::Draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  const double top = vadjustment_->get_value();
  const double left = hadjustment_->get_value();
  const std::size_t count = rows_.RowCount();
  const auto [selection_begin, selection_end] = Selection();
  auto color = get_style_context()->get_color();

  std::size_t first = static_cast<std::size_t>(std::max(0.0, top - kPadding) / line_height_);
  // Dim, as the theme dims secondary text.
  Gdk::RGBA dim = color;
  dim.set_alpha(color.get_alpha() * 0.55);
  gutter_.Draw(cr, rows_, first, top, height, {kPadding, char_width_, line_height_}, dim);
  // The bytes the rows in view show, lexed for their colours.
  std::size_t last = first;
  while (last + 1 < count &&
         kPadding + static_cast<double>(last + 1) * line_height_ - top <= height) {
    ++last;
  }
  const bool coloured = count > 0 && first < count &&
                        colours_.LexForDrawing(VisiblePartOf(first).row.begin,
                                               VisiblePartOf(last).row.end, Palette());
  // The text scrolled left passes under the gutter.
  cr->save();
  cr->rectangle(gutter_.Width(), 0, std::max(0.0, width - gutter_.Width()), height);
  cr->clip();
  for (std::size_t row = first; row < count; ++row) {
    double y = kPadding + static_cast<double>(row) * line_height_ - top;
    if (y > height) break;
    const Visible visible = VisiblePartOf(row);
    const TextRows::Row bytes = visible.row;
    const double x = LayOutPart(visible);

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
        FillSpan(cr, visible, x, y, std::max(matches->starts[i], bytes.begin),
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
      FillSpan(cr, visible, x, y, std::max(selection_begin, bytes.begin),
               std::min(selection_end, bytes.end), selection_end > bytes.end ? char_width_ : 0);
    }
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    if (coloured) {
      colours_.Show(cr, shaping_.layout, bytes.begin, x, y);
    } else {
      cr->move_to(x, y);
      shaping_.layout->show_in_cairo_context(cr);
    }
  }

  if (coloured) colours_.Flush(cr);

  // The caret, where nothing is selected.
  if (reader_.view().has_focus() && caret_.anchor == caret_.cursor && count > 0) {
    const std::size_t row = rows_.RowOf(caret_.cursor);
    double x = TextLeft() - left + CaretX();
    const double y = kPadding + static_cast<double>(row) * line_height_ - top;
    // In the blanks past a wrapped row's edge the caret waits at the edge.
    if (wrap_) x = std::min(x, static_cast<double>(canvas_.get_width() - kPadding));
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->rectangle(std::floor(x), y, 1, line_height_);
    cr->fill();
  }
  cr->restore();
}

void Memo::FillSpan(const Cairo::RefPtr<Cairo::Context>& cr, const Visible& part, double x,
                    double y, std::size_t from, std::size_t to, double extra) {
  // A span that crosses a change of direction shows as several pieces.
  PangoLayoutLine* line = pango_layout_get_line_readonly(shaping_.layout->gobj(), 0);
  if (line == nullptr) return;
  int* ranges = nullptr;
  int count = 0;
  pango_layout_line_get_x_ranges(line, static_cast<int>(from - part.row.begin),
                                 static_cast<int>(to - part.row.begin), &ranges, &count);
  for (int i = 0; i < count; ++i) {
    cr->rectangle(x + static_cast<double>(ranges[2 * i]) / PANGO_SCALE, y,
                  static_cast<double>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                  line_height_);
  }
  g_free(ranges);
  if (extra > 0) {
    // Past the row's end, on the side its paragraph runs to.
    const double at = x + IndexX(to - part.row.begin);
    cr->rectangle(part.right_to_left ? at - extra : at, y, extra, line_height_);
  }
  cr->fill();
}

Memo::Visible Memo::VisiblePartOf(std::size_t row_index) {
  const TextRows::Row row = rows_.RowAt(row_index);
  const bool right_to_left = directions_.RightToLeft(rows_.text(), row.begin);
  // Shaping a line of many thousand characters for every frame is slow; a
  // long row is cut to what the pane shows.
  constexpr std::size_t kLong = 2048;
  if (row.end - row.begin <= kLong) return {row, 0, right_to_left};
  const double from = hadjustment_->get_value();
  const double to = from + canvas_.get_width() - gutter_.Width();
  // The cells of a right-to-left row count from the right edge.
  const double first_x = right_to_left ? RightEdge() - to : from;
  const double last_x = right_to_left ? RightEdge() - from : to;
  const auto first = static_cast<std::size_t>(std::max(0.0, first_x / char_width_));
  const auto last = static_cast<std::size_t>(std::max(0.0, last_x / char_width_)) + 2;
  TextRows::Place begin = rows_.CharacterAtCell(row_index, first);
  TextRows::Place end = rows_.CharacterAtCell(row_index, last);
  return {{begin.offset, end.offset}, begin.cell, right_to_left};
}

}  // namespace velliper
