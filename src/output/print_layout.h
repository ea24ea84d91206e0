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

}  // namespace velliper
