/*
 * Runs work behind a catch-all and reads the message inside the catch block, because
 * CurrentExceptionMessage rethrows what is being handled.
 */
#include "window/guard.h"

#include <glib.h>

#include "window/error_report.h"

namespace velliper {

bool RunGuarded(const char* doing, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    g_warning("%s failed: %s", doing, CurrentExceptionMessage().c_str());
    return false;
  }
}

}  // namespace velliper
