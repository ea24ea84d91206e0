#pragma once

#include <string>
#include <string_view>

namespace velliper {

// Every CR LF stays, every lone CR and every lone LF becomes CR LF. A text
// with no lone break comes back in the buffer it came in, uncopied.
std::string UniformLineBreaks(std::string text);

}  // namespace velliper
