#pragma once

#include <string>
#include <string_view>

namespace velliper {

// `text` as it may go to a terminal: control characters (C0, DEL, C1) and
// bytes that are no UTF-8 are written as escapes (\x1b, \u0085), so that an
// address or a message cannot move the cursor, set a title or ring a bell.
std::string ShownOnTerminal(std::string_view text);

}  // namespace velliper
