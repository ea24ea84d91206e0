#include "text/cell_width.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace velliper {
namespace {

// Our table and GLib's come from the same Unicode data by the same rules.
TEST(CellWidth, AgreesWithGLibOnEveryCodePoint) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // never in UTF-8
    int expected = g_unichar_iszerowidth(c) ? 0 : g_unichar_iswide(c) ? 2 : 1;
    if (CellWidth(c) != expected && ++differences <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": " << CellWidth(c)
                    << " cells, GLib " << expected;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(CellWidth, GivesTheCellsOfEachKindOfCharacter) {
  struct Case {
    char32_t c;
    int cells;
  } cases[] = {
      {U'a', 1},     {0x00E9, 1}, {0x00AD, 1},  // soft hyphen shows
      {0x0301, 0},   {0x200B, 0}, {0x200D, 0},  {0xFE0F, 0}, {0x1160, 0},
      {0x4E2D, 2},   {0xFF21, 2}, {0x1F600, 2}, {0x3400, 2}, {0x2A6E0, 2},  // unassigned ideograph
      {0x10FFFF, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellWidth(c.c), c.cells) << std::hex << static_cast<unsigned>(c.c);
  }
}

}  // namespace
}  // namespace velliper
