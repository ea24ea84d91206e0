#pragma once

#include <string>
#include <string_view>

namespace velliper {

// The title of the page the browser area shows for a load that failed.
inline constexpr const char* kFailedLoadTitle = "Page Not Loaded";

// That page: it names the address and the engine's reason, both taken as
// text, never as markup, and follows the light or dark scheme of the theme.
std::string FailedLoadPage(std::string_view address, std::string_view reason);

// Text with the characters that HTML gives a meaning written as references.
std::string EscapeHtml(std::string_view text);

}  // namespace velliper
