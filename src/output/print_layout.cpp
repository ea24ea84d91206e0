#include "output/print_layout.h"

#include <algorithm>

#include "core/utf8.h"

namespace velliper {
namespace {

class Printer {
 public:
  Printer(int width, int height, const PrintMetrics& metrics)
      : width_(width), height_(height), metrics_(metrics), pages_(1) {}

  void Put(std::string_view text) {
    std::size_t run = 0;  // start of the printable characters not yet drawn
    for (std::size_t i = 0; i <= text.size(); ++i) {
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

  std::vector<PrintPage> TakePages() { return std::move(pages_); }

 private:
  void Draw(std::string_view piece) {
    while (!piece.empty()) {
      std::size_t fits = Fitting(piece);
      if (fits == 0 && x_ == 0) fits = NextCharacter(piece, 0);  // one always goes
      if (fits > 0) {
        std::string_view drawn = piece.substr(0, fits);
        pages_.back().push_back({x_, y_, std::string(drawn)});
        x_ += metrics_.text_width(drawn);
        line_height_ = metrics_.text_height + 2;
        piece.remove_prefix(fits);
      }
      if (!piece.empty()) LineEnd();
    }
  }

  // Bytes of the longest prefix of `piece`, whole characters, that fits from x_.
  std::size_t Fitting(std::string_view piece) const {
    int room = width_ - x_;
    if (metrics_.text_width(piece) <= room) return piece.size();
    // Widths grow with the prefix: search the character boundaries.
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= piece.size(); ++i) {
      if (i == piece.size() || !IsContinuationByte(piece[i])) ends.push_back(i);
    }
    auto first_too_wide = std::partition_point(ends.begin(), ends.end(), [&](std::size_t end) {
      return metrics_.text_width(piece.substr(0, end)) <= room;
    });
    return first_too_wide == ends.begin() ? 0 : *(first_too_wide - 1);
  }

  static std::size_t NextCharacter(std::string_view text, std::size_t at) {
    std::size_t next = at + 1;
    while (next < text.size() && IsContinuationByte(text[next])) ++next;
    return next;
  }

  void Tab() {
    int stop = 8 * std::max(1, metrics_.average_char_width);
    x_ = (x_ / stop + 1) * stop;
    if (x_ > width_) LineEnd();
  }

  void LineEnd() {
    int line_height = line_height_ > 0 ? line_height_ : metrics_.char_height;
    x_ = 0;
    y_ += line_height;
    if (y_ > height_ - 2 * line_height) NewPage();
    line_height_ = 0;
  }

  void NewPage() {
    pages_.emplace_back();
    x_ = 0;
    y_ = 0;
    line_height_ = 0;
  }

  const int width_;
  const int height_;
  const PrintMetrics& metrics_;
  std::vector<PrintPage> pages_;
  int x_ = 0;
  int y_ = 0;
  int line_height_ = 0;
};

}  // namespace

std::vector<PrintPage> LayOutPages(const std::vector<std::string_view>& lines, int width,
                                   int height, const PrintMetrics& metrics) {
  Printer printer(width, height, metrics);
  for (std::string_view line : lines) {
    printer.Put(line);
    printer.Put("\r\n");
  }
  return printer.TakePages();
}

}  // namespace velliper
