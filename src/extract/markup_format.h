#pragma once

#include <string>
#include <string_view>

namespace velliper {

// Markup laid out for reading: each tag, comment and text on a line of its
// own, indented by two spaces for each element it is in (at most
// kFormatMostLevels), and an element that holds only a short text on one
// line. Tags, comments and texts keep their bytes; only the white space
// between them changes. The contents of pre, textarea, script, style and
// the other elements whose text is taken raw are kept as they are, byte for
// byte, between their tags. Elements whose end tag the markup leaves out
// (p, li, td, ...) end where HTML ends them. Time and memory linear in the
// markup's size.
inline constexpr std::size_t kFormatMostLevels = 40;
std::string FormatMarkup(std::string_view markup);

}  // namespace velliper
