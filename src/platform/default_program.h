#pragma once

#include <string>

namespace velliper::platform {

// Hands the file to the program the system associates with its type. The
// outcome is the system's to show; nothing is reported back.
void OpenWithDefaultProgram(const std::string& path);

}  // namespace velliper::platform
