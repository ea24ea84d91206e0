#pragma once

#include <string>
#include <string_view>

namespace velliper {

// Every CR LF stays, every lone CR and every lone LF becomes CR LF. The text
// is widened in the buffer it came in; it moves only when that buffer must
// grow to hold the widened text.
std::string UniformLineBreaks(std::string text);

}  // namespace velliper
