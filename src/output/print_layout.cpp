/*
 * Places text on pages by keeping a pen position and starting a new line or page when room runs
 * out. PutText splits text at control characters, Draw cuts each run to what Fitting says the line
 * still holds, and LineEnd moves down and calls NewPage near the bottom. The position lasts
 * between calls, so lines must be given in reading order.
 */
#include "output/print_layout.h"

#include <algorithm>

#include "text/utf8.h"

namespace velliper {
namespace {

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  std::size_t next = at + 1;
  while (next < text.size() && IsContinuationByte(text[next])) ++next;
  return next;
}

}  // namespace

PageLayout::PageLayout(int width, int height, PrintMetrics metrics)
    : width_(width), height_(height), metrics_(std::move(metrics)), pages_(1) {}

void PageLayout::PutText(std::string_view text) {
  std::size_t run = 0;  // start of the printable characters not yet drawn
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The pass one beyond the end acts as a control character, so the last run is drawn too.
    char c = i < text.size() ? text[i] : '\0';
    bool control = i == text.size() || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    if (!control) continue;
    Draw(text.substr(run, i - run));
    run = i + 1;
    if (i == text.size()) break;
    if (c == '\t') Tab();
    if (c == '\n') LineEnd();
    if (c == '\f') NewPage();
  }
}

void PageLayout::Draw(std::string_view piece) {
  while (!piece.empty()) {
    Fit fit = Fitting(piece);
    // At the left edge a new line gives no more room, so one character is drawn even if too wide;
    // otherwise the loop would not end.
    if (fit.bytes == 0 && x_ == 0) {  // one always goes
      fit.bytes = NextCharacter(piece, 0);
      fit.width = metrics_.text_width(piece.substr(0, fit.bytes));
    }
    if (fit.bytes > 0) {
      std::string_view drawn = piece.substr(0, fit.bytes);
      pages_.back().push_back({x_, y_, std::string(drawn)});
      x_ += fit.width;
      line_height_ = metrics_.text_height + 2;
      piece.remove_prefix(fit.bytes);
    }
    if (!piece.empty()) LineEnd();
  }
}

PageLayout::Fit PageLayout::Fitting(std::string_view piece) const {
  const int room = width_ - x_;
  auto prefix = [&](std::size_t characters) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < characters && end < piece.size(); ++n)
      end = NextCharacter(piece, end);
    return end;
  };
  // A long line of like characters cuts where the one before was cut: two
  // measures tell whether it does again.
  if (last_cut_characters_ > 0) {
    const std::size_t end = prefix(last_cut_characters_);
    if (end < piece.size()) {
      const int width = metrics_.text_width(piece.substr(0, end));
      if (width <= room && metrics_.text_width(piece.substr(0, NextCharacter(piece, end))) > room) {
        return {end, width};
      }
    }
  }
  // A prefix of twice the characters the room holds on average, and more
  // while all of it fits: what fits lies within the first one too wide.
  std::size_t characters =
      2 * static_cast<std::size_t>(std::max(1, room) / std::max(1, metrics_.average_char_width)) +
      8;
  std::string_view candidate;
  // With 600 units of room and an average width of 6 the first try is 208 characters, then 416,
  // until one is too wide or the piece ends.
  for (;;) {
    const std::size_t end = prefix(characters);
    candidate = piece.substr(0, end);
    const int width = metrics_.text_width(candidate);
    if (width > room) break;
    if (end == piece.size()) return {end, width};
    characters *= 2;
  }
  // Widths grow with the prefix: search the character boundaries.
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= candidate.size(); ++i) {
    if (i == candidate.size() || !IsContinuationByte(candidate[i])) ends.push_back(i);
  }
  Fit best{0, 0};
  auto first_too_wide = std::partition_point(ends.begin(), ends.end(), [&](std::size_t end) {
    const int width = metrics_.text_width(candidate.substr(0, end));
    if (width > room) return false;
    if (end > best.bytes) best = {end, width};
    return true;
  });
  // The index of the first end too wide is the number of characters that fitted: if the third is
  // too wide, it is 2.
  last_cut_characters_ = static_cast<std::size_t>(first_too_wide - ends.begin());
  return best;
}

void PageLayout::Tab() {
  int stop = 8 * std::max(1, metrics_.average_char_width);
  // With an average width of 6 the stops lie 48 apart: from 50 the pen goes to 96, and from 48
  // also to 96, not staying put.
  x_ = (x_ / stop + 1) * stop;
  if (x_ > width_) LineEnd();
}

void PageLayout::LineEnd() {
  int line_height = line_height_ > 0 ? line_height_ : metrics_.char_height;
  x_ = 0;
  y_ += line_height;
  // For height 100 and line height 12 the limit is 76: a line at 72 stays, one at 84 opens a page.
  if (y_ > height_ - 2 * line_height) NewPage();
  line_height_ = 0;
}

void PageLayout::NewPage() {
  pages_.emplace_back();
  x_ = 0;
  y_ = 0;
  line_height_ = 0;
}

std::vector<PrintPage> LayOutPages(const std::vector<std::string_view>& lines, int width,
                                   int height, const PrintMetrics& metrics) {
  PageLayout layout(width, height, metrics);
  for (std::string_view line : lines) layout.PutLine(line);
  return layout.TakePages();
}

}  // namespace velliper
