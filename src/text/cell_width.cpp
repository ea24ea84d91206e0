#include "text/cell_width.h"

namespace velliper {
namespace {
#include "text/cell_width_table.inc"
}  // namespace

int CellWidth(char32_t c) {
  if (c < 0x300) return 1;  // nothing before the combining marks is wide or empty
  if (c > 0x10FFFF) return 1;
  return kCellsIn[kCellBlockOf[c >> 8]][c & 0xFF];
}

}  // namespace velliper
