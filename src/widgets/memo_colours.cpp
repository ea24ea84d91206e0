// The pane's colours for HTML, in the colours of the theme's light or dark
// background.
#include "widgets/memo.h"

namespace velliper {
namespace {

struct Rgb {
  unsigned char red, green, blue;
};

// By HtmlToken. Each keeps 4.5:1 against the theme's view background: white
// (light, high contrast) or near black (dark); text keeps the theme's colour.
// A style sheet's property names are coloured as attribute names.
constexpr Rgb kLight[kHtmlTokens] = {
    {0, 0, 0},          {0x1A, 0x5F, 0xB4}, {0x98, 0x41, 0x00}, {0x26, 0x6E, 0x2C},
    {0x5E, 0x5C, 0x64}, {0x81, 0x3D, 0x9C}, {0xA5, 0x1D, 0x2D}, {0x0B, 0x6A, 0x4A},
    {0x5E, 0x5C, 0x64}, {0x8A, 0x4B, 0x00}, {0xA3, 0x19, 0x6E}, {0x98, 0x41, 0x00},
};
constexpr Rgb kDark[kHtmlTokens] = {
    {0, 0, 0},          {0x99, 0xC1, 0xF1}, {0xFF, 0xBE, 0x6F}, {0x8F, 0xF0, 0xA4},
    {0xB0, 0xAF, 0xB4}, {0xDC, 0x8A, 0xDD}, {0xF6, 0x61, 0x51}, {0x93, 0xDD, 0xC2},
    {0xB0, 0xAF, 0xB4}, {0xF9, 0xF0, 0x6B}, {0xF5, 0x8F, 0xC8}, {0xFF, 0xBE, 0x6F},
};

double Luminance(const Gdk::RGBA& c) {
  return 0.2126 * c.get_red() + 0.7152 * c.get_green() + 0.0722 * c.get_blue();
}

}  // namespace

std::array<Gdk::RGBA, kHtmlTokens> Memo::Palette() const {
  // Light text means a dark background.
  const Gdk::RGBA text = get_style_context()->get_color();
  const Rgb* colours = Luminance(text) > 0.5 ? kDark : kLight;
  std::array<Gdk::RGBA, kHtmlTokens> palette;
  for (std::size_t i = 0; i < kHtmlTokens; ++i) {
    palette[i].set_rgba(colours[i].red / 255.0, colours[i].green / 255.0, colours[i].blue / 255.0);
  }
  palette[static_cast<std::size_t>(HtmlToken::kText)] = text;
  return palette;
}

void Memo::SetColouring(bool on) {
  if (on == colours_.On() && !colours_.Diff()) return;
  colours_.SetOn(on);
  canvas_.queue_draw();
}

void Memo::SetDiffColouring() {
  colours_.SetDiff();
  canvas_.queue_draw();
}

bool Memo::ColouredTo(std::size_t offset) const {
  return colours_.ColouredTo(offset);
}

std::size_t Memo::EndInView() const {
  const std::size_t last_row = std::min(TopRow() + RowsInView(), rows_.RowCount() - 1);
  return rows_.RowAt(last_row).end;
}

}  // namespace velliper
