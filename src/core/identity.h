#pragma once

#include <array>

namespace velliper {

// The program's name for the user, in captions and the error report.
inline constexpr const char* kApplicationTitle = "Velliper";
// Its application id: the desktop entry's, the metadata's and the icon's name.
inline constexpr const char* kApplicationId = "com.brantover.velliper";
// The program name, which X11 shows as the windows' class.
inline constexpr const char* kProgramName = "velliper";

// Where the built-in files are among the program's resources.
inline constexpr const char* kIconsResourcePath = "/com/brantover/Velliper/icons";
inline constexpr const char* kPagesResourcePath = "/com/brantover/Velliper/pages";
inline constexpr std::array<const char*, 3> kIconImageResources = {
    "/com/brantover/Velliper/icons/16x16/apps/com.brantover.velliper.png",
    "/com/brantover/Velliper/icons/32x32/apps/com.brantover.velliper.png",
    "/com/brantover/Velliper/icons/48x48/apps/com.brantover.velliper.png"};

}  // namespace velliper
