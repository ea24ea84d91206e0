#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/text_rows.h"

namespace velliper {

// A pane line is fetched into a buffer of this many characters; the rest of a
// longer line is not part of the output.
inline constexpr std::size_t kPaneLineCharacters = 4096;

// The first `limit` characters of a UTF-8 line, never half of one.
std::string_view CutLine(std::string_view line, std::size_t limit = kPaneLineCharacters);

// The pane's lines as Save, Preview and Print take them: its rows as shown
// (the display rows when wrapping, the text's lines when not), each cut at
// 4096 characters, an empty last line not counted.
std::vector<std::string_view> PaneLines(const TextRows& rows);

}  // namespace velliper
