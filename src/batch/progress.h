#pragma once

#include <cstddef>
#include <string>

namespace velliper {

// The line --dump keeps up to date on a terminal: pages done, failed and
// left, the rate, and the time to go at that rate.
std::string ProgressLine(std::size_t done, std::size_t failed, std::size_t left, double seconds);

}  // namespace velliper
