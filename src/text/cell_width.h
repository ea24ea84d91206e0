#pragma once

namespace velliper {

namespace cell_width_tables {
// Generated from the Unicode data: the block of cells for each 256 code points.
extern const unsigned char kCellBlockOf[];
extern const unsigned char kCellsIn[][256];
}  // namespace cell_width_tables

// Cells of the pane's monospace grid that a character takes: two for East
// Asian wide and fullwidth characters and emoji, none for combining marks,
// format characters, zero-width spaces and joiners and variation selectors,
// one for every other (a tab is the caller's, as it depends on where it falls).
// Inline, as the rows ask it of every character beyond ASCII.
inline int CellWidth(char32_t c) {
  if (c < 0x300) return 1;  // nothing before the combining marks is wide or empty
  if (c > 0x10FFFF) return 1;
  using namespace cell_width_tables;
  return kCellsIn[kCellBlockOf[c >> 8]][c & 0xFF];
}

}  // namespace velliper
