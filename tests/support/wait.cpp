#include "support/wait.h"

#include <glib.h>

namespace velliper::test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A periodic wake-up, so that the blocking iteration returns to test `done`.
  guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = false;
  while (!(reached = done()) && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return reached;
}

void DrainEvents() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace velliper::test
