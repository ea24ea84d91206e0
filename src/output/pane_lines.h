#pragma once

#include <string_view>
#include <vector>

#include "text/text_rows.h"

namespace velliper {

// The pane's lines as Save, Preview and Print take them: its rows as shown
// (the display rows when wrapping, the text's lines when not), each whole,
// an empty last line not counted.
std::vector<std::string_view> PaneLines(const TextRows& rows);

}  // namespace velliper
