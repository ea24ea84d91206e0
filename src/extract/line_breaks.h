#pragma once

#include <string>
#include <string_view>

namespace velliper {

// Every CR LF stays, every lone CR and every lone LF becomes CR LF.
std::string UniformLineBreaks(std::string_view text);

}  // namespace velliper
