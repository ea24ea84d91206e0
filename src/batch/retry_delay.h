#pragma once

#include <optional>

namespace velliper {

// Retry-After is honoured up to this long; a server asking for more is asked
// again then.
inline constexpr unsigned int kMostRetryAfterSeconds = 600;

// How long to wait before attempt `attempt` + 1 of a page, in milliseconds:
// the server's Retry-After where it gave one, else exponential back-off from
// one second, at most a minute, spread by `jitter` (from 0 to 1) over half
// to one and a half times that, so that many jobs do not come back at once.
unsigned int RetryDelayMs(int attempt, std::optional<unsigned int> retry_after_seconds,
                          double jitter);

}  // namespace velliper
