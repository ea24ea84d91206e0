#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// What the layout needs of the printer's font, in device units.
struct PrintMetrics {
  std::function<int(std::string_view)> text_width;  // extent of a piece of text
  int text_height = 0;                              // of a drawn line's text
  int char_height = 0;                              // of the font's characters
  int average_char_width = 0;
};

struct PrintPiece {
  int x = 0;
  int y = 0;
  std::string text;

  bool operator==(const PrintPiece&) const = default;
};

using PrintPage = std::vector<PrintPiece>;

// Plain-text printing: the lines, each followed by CR LF, drawn from the top
// left corner of a printable area of `width` by `height` device units. A
// piece that would pass the right edge is cut at a character and goes on at
// the next line; a printed line is its text's height plus 2 high, a blank one
// the character height; tab stops lie every eight average character widths;
// the page ends when the next line would start below the height less twice
// the line height, and at a form feed; CR draws nothing. There is always at
// least one page.
std::vector<PrintPage> LayOutPages(const std::vector<std::string_view>& lines, int width,
                                   int height, const PrintMetrics& metrics);

// The same layout a line at a time, so that a print job lays out its pages
// in pieces while the window goes on.
class PageLayout {
 public:
  PageLayout(int width, int height, PrintMetrics metrics);
  // Lays out a line and the CR LF that follows it.
  void PutLine(std::string_view line) {
    PutText(line);
    PutText("\r\n");
  }
  // Lays out text that goes on where the text before ended: a long line can
  // be given in pieces (cut between characters) with the same result.
  void PutText(std::string_view text);
  std::vector<PrintPage> TakePages() { return std::move(pages_); }

 private:
  void Draw(std::string_view piece);
  // The longest prefix of `piece`, whole characters, that fits from x_: its
  // bytes and its width. Only about a line's worth is ever measured: a whole
  // long line would take long to measure, and its width would pass what the
  // font's units hold.
  struct Fit {
    std::size_t bytes;
    int width;
  };
  Fit Fitting(std::string_view piece) const;
  void Tab();
  void LineEnd();
  void NewPage();

  const int width_;
  const int height_;
  const PrintMetrics metrics_;
  std::vector<PrintPage> pages_;
  int x_ = 0;
  int y_ = 0;
  int line_height_ = 0;
  // In characters, where the last piece too long for its room was cut.
  mutable std::size_t last_cut_characters_ = 0;
};

}  // namespace velliper
