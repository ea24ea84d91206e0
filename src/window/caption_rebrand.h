#pragma once

#include <string>
#include <string_view>

namespace velliper {

// A window's caption in the program's name: the first "Microsoft " is
// removed, then the first "Internet Explorer" of the result becomes `title`.
// Both searches are exact and case-sensitive.
std::string RebrandCaption(std::string caption, std::string_view title);

}  // namespace velliper
