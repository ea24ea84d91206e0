// Rows laid out anew when the width or the wrapping changes: at once for a
// small text, a piece at a time between frames for a large one.
#include <glibmm/main.h>

#include <algorithm>

#include "widgets/memo.h"

namespace velliper {

namespace {

// A text larger than this is wrapped anew a piece at a time, between frames.
constexpr std::size_t kRelayoutAtOnce = 4 * 1024 * 1024;
constexpr std::size_t kRelayoutPiece = 2 * 1024 * 1024;
constexpr gint64 kRelayoutMicroseconds = 8000;

}  // namespace

void Memo::Relayout() {
  gutter_.Update(rows_.text(), char_width_);
  int width = canvas_.get_width();
  std::size_t columns = 0;
  // A pane that has no width yet is not shown, and wraps nothing.
  if (wrap_ && width > 0) {
    double usable = std::max(0.0, width - 2 * kPadding - gutter_.Width());
    columns = std::max<std::size_t>(1, static_cast<std::size_t>(usable / char_width_));
  }
  if (columns == rows_.columns()) {
    relayout_.builder.reset();
    relayout_.idle.disconnect();
  } else if (rows_.text().size() <= kRelayoutAtOnce) {
    KeepingTheTopRow([&] { rows_.SetColumns(columns); });
  } else if (!relayout_.builder || relayout_.columns != columns) {
    // The rows before stay shown until the new ones are ready.
    relayout_.builder.emplace(rows_.Relayout(columns));
    relayout_.columns = columns;
    if (!relayout_.idle.connected()) {
      relayout_.idle = Glib::signal_idle().connect(sigc::mem_fun(*this, &Memo::RelayoutPiece),
                                                   Glib::PRIORITY_DEFAULT_IDLE);
    }
  }
  UpdateAdjustments();
  if (!relayout_.builder) PlaceCaretRow();
  canvas_.queue_draw();
  ScheduleReaderSync();
}

bool Memo::RelayoutPiece() {
  const gint64 until = g_get_monotonic_time() + kRelayoutMicroseconds;
  while (!relayout_.builder->Advance(kRelayoutPiece)) {
    if (g_get_monotonic_time() >= until) return true;
  }
  KeepingTheTopRow([&] { rows_.Adopt(relayout_.builder->Take()); });
  relayout_.builder.reset();
  PlaceCaretRow();
  canvas_.queue_draw();
  ScheduleReaderSync();
  return false;
}

void Memo::KeepingTheTopRow(const std::function<void()>& relayout) {
  const std::size_t top = rows_.RowAt(TopRow()).begin;
  relayout();
  UpdateAdjustments();
  vadjustment_->set_value(static_cast<double>(rows_.RowOf(top)) * line_height_);
}

void Memo::UpdateAdjustments() {
  double height = std::max(1, canvas_.get_height());
  // The gutter stays where it is: the text scrolls beside it.
  double width = std::max(1.0, canvas_.get_width() - gutter_.Width());
  double content = static_cast<double>(rows_.RowCount()) * line_height_ + 2 * kPadding;
  vadjustment_->configure(std::min(vadjustment_->get_value(), std::max(0.0, content - height)), 0,
                          std::max(content, height), line_height_, height * 0.9, height);
  double wide =
      wrap_ ? width : static_cast<double>(rows_.WidestRowCells()) * char_width_ + 2 * kPadding;
  hadjustment_->configure(std::min(hadjustment_->get_value(), std::max(0.0, wide - width)), 0,
                          std::max(wide, width), char_width_, width * 0.9, width);
}

std::size_t Memo::TopRow() const {
  return std::min(static_cast<std::size_t>(vadjustment_->get_value() / line_height_),
                  rows_.RowCount() - 1);
}

std::size_t Memo::RowsInView() const {
  return static_cast<std::size_t>(std::max(0, canvas_.get_height() - 2 * kPadding) / line_height_);
}

}  // namespace velliper
