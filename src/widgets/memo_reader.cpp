// What assistive technology reads: the rows in view and some around them,
// mirrored with the caret into a text widget.
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>

#include "text/utf8.h"
#include "widgets/memo.h"

namespace velliper {

void Memo::ScheduleReaderSync() {
  if (reader_.idle.connected()) return;
  reader_.idle = Glib::signal_idle().connect([this] {
    SyncReader();
    return false;
  });
}

void Memo::SyncReader() {
  // Rows above and below the view, so that reading on needs no scroll first.
  constexpr std::size_t kAround = 40;
  // A bound for rows of many megabytes; what lies beyond is read after a scroll.
  constexpr std::size_t kMostBytes = 64 * 1024;
  const std::string& text = rows_.text();
  const std::size_t count = rows_.RowCount();
  const std::size_t top = TopRow();
  const auto shown =
      static_cast<std::size_t>(std::ceil(vadjustment_->get_page_size() / line_height_)) + 1;
  const std::size_t first = top > kAround ? top - kAround : 0;
  const std::size_t last = std::min(count, top + shown + kAround);
  std::size_t begin = count > 0 ? rows_.RowAt(std::min(first, count - 1)).begin : 0;
  std::size_t end = last > 0 ? rows_.RowAt(last - 1).end : 0;
  if (end > begin + kMostBytes) {
    end = begin + kMostBytes;
    while (end > begin && IsContinuationByte(text[end])) --end;
  }
  if (reader_.stale || begin != reader_.begin || end != reader_.end) {
    // A buffer of its own each time: the toolkit tells assistive technology
    // of a new buffer's text at its right place, but of text inserted into a
    // buffer at the place minus its length.
    auto fresh = Gtk::TextBuffer::create();
    fresh->set_text(text.data() + begin, text.data() + end);
    // The view moves the primary selection from the old buffer to the new.
    const bool realized = reader_.view.get_realized();
    if (realized) SetReaderOnPrimary(true);
    reader_.view.set_buffer(fresh);
    if (realized) SetReaderOnPrimary(false);
    reader_.begin = begin;
    reader_.end = end;
    reader_.stale = false;
  }
  auto buffer = reader_.view.get_buffer();
  auto iter_at = [&](std::size_t byte) {
    byte = std::clamp(byte, begin, end);
    return buffer->get_iter_at_offset(
        static_cast<int>(CharactersIn({text.data() + begin, byte - begin})));
  };
  // The selection as far as the buffer holds it, the caret at its end.
  buffer->select_range(iter_at(caret_.cursor), iter_at(caret_.anchor));
}

void Memo::SetReaderOnPrimary(bool on) {
  auto buffer = reader_.view.get_buffer();
  auto primary = reader_.view.get_primary_clipboard();
  if (on) {
    // Without a selection, so that it takes nothing over.
    buffer->place_cursor(buffer->get_iter_at_mark(buffer->get_insert()));
    buffer->add_selection_clipboard(primary);
  } else {
    buffer->remove_selection_clipboard(primary);
  }
}

}  // namespace velliper
