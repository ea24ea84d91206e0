// What assistive technology reads: the rows in view and some around them,
// with the caret and the selection (reader_mirror.h).
#include <algorithm>
#include <cmath>

#include "text/utf8.h"
#include "widgets/memo.h"

namespace velliper {

void Memo::ScheduleReaderSync() {
  reader_.Schedule([this] { SyncReader(); });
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
  reader_.Mirror(text, begin, end, caret_.anchor, caret_.cursor);
}

}  // namespace velliper
