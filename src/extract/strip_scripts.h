#pragma once

#include <string>
#include <string_view>

namespace velliper {

// Removes the script blocks of an HTML string. A block opens at "<script" in
// any mix of ASCII case and runs to the first following "/script>", again in
// any case; an opening with no close after it, and everything after it, stays.
// Blocks are removed left to right and never overlap. Linear in the input's
// length for every input.
std::string StripScripts(std::string_view html);

// The same, in the buffer of `html` itself: no second page-sized buffer.
std::string StripScripts(std::string&& html);

}  // namespace velliper
