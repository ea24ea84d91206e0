/*
 * Runs the C registration function from a static's initializer, so once even across threads.
 */
#include "platform/resources.h"

extern "C" void velliper_data_register_resource(void);

namespace velliper::platform {

void RegisterResources() {
  static const bool registered = (velliper_data_register_resource(), true);
  (void)registered;
}

}  // namespace velliper::platform
