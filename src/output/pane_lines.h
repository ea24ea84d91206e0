#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text_rows.h"

namespace velliper {

class LineEncoder;  // output/text_encoding.h, whose users reach the decoders

// The pane's lines as Save, Preview and Print take them: its rows as shown
// (the display rows when wrapping, the text's lines when not), each whole,
// an empty last line not counted.
std::vector<std::string_view> PaneLines(const TextRows& rows);

// The lines each followed by `line_end`, as they are.
std::string JoinLines(const std::vector<std::string_view>& lines, std::string_view line_end);
// The bytes Save writes of the lines: each followed by CR LF, in the
// encoder's set, after its preamble.
std::string EncodeLines(const std::vector<std::string_view>& lines, LineEncoder encoder);

}  // namespace velliper
