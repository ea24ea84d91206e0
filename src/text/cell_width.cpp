#include "text/cell_width.h"

namespace velliper::cell_width_tables {
#include "text/cell_width_table.inc"
}  // namespace velliper::cell_width_tables
