/*
 * Turns GLib's default main context by hand, so that a test can wait for callbacks on its own
 * thread. RunFor is WaitUntil with a condition that never holds, while DrainEvents takes only what
 * is ready and does not block. MainLoopWatch hangs a timer on the same context and keeps the
 * widest gap between its runs.
 */
#include "support/wait.h"

#include <glib.h>

#include <algorithm>

namespace velliper::test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A periodic wake-up, so that the blocking iteration returns to test `done`.
  guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = false;
  // `done` is tested before the clock, so a condition that already holds succeeds even with a
  // limit of zero.
  while (!(reached = done()) && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return reached;
}

void RunFor(std::chrono::milliseconds time) {
  WaitUntil([] { return false; }, time);
}

void DrainEvents() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

MainLoopWatch::MainLoopWatch() : last_(std::chrono::steady_clock::now()) {
  source_ = g_timeout_add(
      5,
      [](gpointer data) -> gboolean {
        auto* watch = static_cast<MainLoopWatch*>(data);
        auto now = std::chrono::steady_clock::now();
        watch->longest_ = std::max(watch->longest_, now - watch->last_);
        watch->last_ = now;
        return G_SOURCE_CONTINUE;
      },
      this);
}

MainLoopWatch::~MainLoopWatch() {
  g_source_remove(source_);
}

std::chrono::milliseconds MainLoopWatch::Longest() const {
  // Counts the gap that is still open, which the timer cannot have recorded yet.
  auto longest = std::max(longest_, std::chrono::steady_clock::now() - last_);
  return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

}  // namespace velliper::test
