#pragma once

#include <cstddef>

#include "core/root_read.h"
#include "extract/view_text.h"

namespace velliper {

// What the scripts changed: the document as the parser built it against
// the live one, each laid out one element a line (markup_format.h), as a
// unified diff from "parsed" to "live" (line_diff.h); an empty line where
// nothing changed. More than kMostChangedLines lines changed are not
// shown: the view says so. A failed read on either side is the view's.
inline constexpr std::size_t kMostChangedLines = 50000;
inline constexpr const char* kTooManyChanges =
    "The scripts changed too much of this page to show line by line.";
ElementView ChangesViewOf(RootRead parsed, RootRead live);

}  // namespace velliper
