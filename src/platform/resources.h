#pragma once

namespace velliper::platform {

// Makes the program's built-in files (start page, icon) available; once per
// process, later calls do nothing.
void RegisterResources();

}  // namespace velliper::platform
