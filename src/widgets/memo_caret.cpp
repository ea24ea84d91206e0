// The caret and the selection, the clipboard, and the primary selection that
// follows what the user selected.
#include <gdkmm/clipboard.h>
#include <glib.h>
#include <glibmm/main.h>

#include <algorithm>

#include "widgets/memo.h"
#include "widgets/text_content.h"

namespace velliper {

// Counts code points, not bytes: an é of two bytes counts as one. The size is passed because a
// view need not end in a NUL.
std::size_t Memo::CharactersIn(std::string_view text) {
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

void Memo::MoveCaret(std::size_t offset, bool extend) {
  SetSelection(extend ? caret_.anchor : offset, offset);
  ScrollToCaret();
}

// Limits both ends to the text's size but does not move them to the start of a character, so
// callers give offsets that are. It does not scroll; callers that want the caret in view call
// ScrollToCaret afterwards.
void Memo::SetSelection(std::size_t anchor, std::size_t cursor) {
  const std::size_t size = rows_.text().size();
  caret_.anchor = std::min(anchor, size);
  caret_.cursor = std::min(cursor, size);
  canvas_.queue_draw();
  ScheduleReaderSync();
  SelectionChanged();
}

void Memo::ScrollToCaret() {
  if (rows_.RowCount() == 0) return;
  const std::size_t row_index = rows_.RowOf(caret_.cursor);
  const double y = static_cast<double>(row_index) * line_height_;
  const double top = vadjustment_->get_value();
  const double page = vadjustment_->get_page_size();
  if (y < top) {
    vadjustment_->set_value(y);
  } else if (y + line_height_ + 2 * kPadding > top + page) {
    vadjustment_->set_value(
        std::min(y + line_height_ + 2 * kPadding - page, vadjustment_->get_upper() - page));
  }
  if (wrap_) return;
  const double x = CaretX();
  const double left = hadjustment_->get_value();
  const double width = hadjustment_->get_page_size();
  if (x < left) {
    // Puts the caret a quarter of the width in from the left, or about three quarters when it left
    // the view on the right, so that the next few moves need no scrolling. With a width of 400, a
    // caret at 500 left of the view scrolls to 400.
    hadjustment_->set_value(std::max(0.0, x - width / 4));
  } else if (x + char_width_ + 2 * kPadding > left + width) {
    hadjustment_->set_value(std::min(x + char_width_ + 2 * kPadding - width * 3 / 4,
                                     hadjustment_->get_upper() - width));
  }
}

void Memo::SelectionChanged() {
  // Once per burst of changes, so that a selection grown key by key is
  // copied once; a drag's selection is taken when the button is released.
  if (pointer_.dragging || caret_.primary_idle.connected()) return;
  caret_.primary_idle = Glib::signal_idle().connect([this] {
    UpdatePrimary();
    return false;
  });
}

void Memo::UpdatePrimary() {
  // A direct call does the work of the queued one, which is then not needed.
  caret_.primary_idle.disconnect();
  auto primary = canvas_.get_primary_clipboard();
  if (caret_.anchor != caret_.cursor) {
    primary->set_content(TextContent(SelectedText()));
  } else if (primary->is_local()) {
    primary->unset_content();
  }
}

void Memo::ResetCaret() {
  // Set directly, not through SetSelection, so the primary selection is not updated.
  caret_.anchor = caret_.cursor = 0;
  caret_.goal_cell.reset();
  vadjustment_->set_value(0);
  hadjustment_->set_value(0);
  canvas_.queue_draw();
}

void Memo::Select(std::size_t start, std::size_t length) {
  const std::string& text = rows_.text();
  // Walks from the start of the text, stopping at its end when asked for more characters than
  // there are. In "éab", start 1 and length 1 give bytes 2 to 3.
  auto byte_of = [&](std::size_t characters) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (characters-- > 0 && p < end) p = g_utf8_next_char(p);
    return static_cast<std::size_t>(std::min(p, end) - text.data());
  };
  SetSelection(byte_of(start), byte_of(start + length));
}

std::size_t Memo::SelectionLength() const {
  TextRange selected = Selection();
  return CharactersIn({rows_.text().data() + selected.begin, selected.end - selected.begin});
}

std::string Memo::SelectedText() const {
  const TextRange selected = Selection();
  return rows_.text().substr(selected.begin, selected.end - selected.begin);
}

void Memo::SelectAll() {
  SetSelection(0, rows_.text().size());
}

void Memo::SelectRange(std::size_t begin, std::size_t end) {
  // The next up or down key then starts from the new caret's cell, not from one kept earlier.
  caret_.goal_cell.reset();
  SetSelection(begin, end);
  ScrollToCaret();
}

void Memo::SetMarks(std::shared_ptr<const MatchList> matches, std::size_t current) {
  marks_.matches = std::move(matches);
  marks_.current = current;
  canvas_.queue_draw();
}

void Memo::CopyToClipboard() {
  // With nothing selected, the clipboard keeps what it has.
  if (caret_.anchor != caret_.cursor) get_clipboard()->set_content(TextContent(SelectedText()));
}

}  // namespace velliper
