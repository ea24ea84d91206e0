/*
 * Computes the wait before a page's next attempt; a server's own figure is capped but not spread
 * by the jitter.
 */
#include "batch/retry_delay.h"

#include <algorithm>

namespace velliper {

unsigned int RetryDelayMs(int attempt, std::optional<unsigned int> retry_after_seconds,
                          double jitter) {
  if (retry_after_seconds) return std::min(*retry_after_seconds, kMostRetryAfterSeconds) * 1000;
  // The clamp keeps the shift in range. Attempt 3 gives 4000 ms, so 2000 to 6000 after jitter;
  // attempt 7 gives 64000, cut to 60000, and jitter can still raise that to 90000.
  const double base =
      std::min(60000.0, 1000.0 * static_cast<double>(1u << std::clamp(attempt - 1, 0, 16)));
  return static_cast<unsigned int>(base * (0.5 + std::clamp(jitter, 0.0, 1.0)));
}

}  // namespace velliper
