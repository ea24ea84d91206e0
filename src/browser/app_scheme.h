#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace velliper::browser {

// The scheme of the pages built into the program, such as the start page.
inline constexpr const char* kAppScheme = "velliper";

// Serves "velliper://app/<name>" from the program's resources. Registering
// the same context again does nothing.
void RegisterAppScheme(WebKitWebContext* context);

}  // namespace velliper::browser
