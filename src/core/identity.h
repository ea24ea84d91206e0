#pragma once

#include <array>

namespace velliper {

// The program's name for the user, in captions and the error report.
inline constexpr const char* kApplicationTitle = "Velliper";
// Its application id: the desktop entry's, the metadata's and the icon's name.
inline constexpr const char* kApplicationId = "com.brantover.velliper";
// The program name, which X11 shows as the windows' class.
inline constexpr const char* kProgramName = "velliper";

// Where the built-in files are among the program's resources (data/).
inline constexpr const char* kIconsResourcePath = "/com/brantover/Velliper/icons";
inline constexpr const char* kPagesResourcePath = "/com/brantover/Velliper/pages";
// The sizes of the icon's images besides the scalable one, each at
// "<icons>/<size>x<size>/apps/<application id>.png".
inline constexpr std::array<int, 3> kIconImageSizes = {16, 32, 48};

// The scheme of the pages built into the program, and their addresses. The
// help address keeps the vendor's path; its query names what to show.
inline constexpr const char* kAppScheme = "velliper";
inline constexpr const char* kStartPageURL = "velliper://app/start.html";
inline constexpr const char* kHelpURL = "velliper://app/link.asp?app=velliper&ver=1&action=help";

}  // namespace velliper
