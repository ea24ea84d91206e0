#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace velliper::browser {

// Serves the built-in pages at their addresses (core/identity.h) from the
// program's resources. Registering the same context again does nothing.
void RegisterAppScheme(WebKitWebContext* context);

}  // namespace velliper::browser
