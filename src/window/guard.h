#pragma once

#include <functional>

namespace velliper {

// Runs `work`, and drops what it throws where the window tells the user
// nothing: the failure goes to the log, as a warning of what `doing` was.
// False when `work` threw.
bool RunGuarded(const char* doing, const std::function<void()>& work);

}  // namespace velliper
