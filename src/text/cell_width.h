#pragma once

namespace velliper {

// Cells of the pane's monospace grid that a character takes: two for East
// Asian wide and fullwidth characters and emoji, none for combining marks,
// format characters, zero-width spaces and joiners and variation selectors,
// one for every other (a tab is the caller's, as it depends on where it falls).
int CellWidth(char32_t c);

}  // namespace velliper
