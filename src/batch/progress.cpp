/*
 * Formats the page counts, the rate over the elapsed seconds and, once a rate is known and pages
 * are left, the time to go.
 */
#include "batch/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velliper {

std::string ProgressLine(std::size_t done, std::size_t failed, std::size_t left, double seconds) {
  char line[160];
  const double rate = seconds > 0 ? static_cast<double>(done + failed) / seconds : 0;
  int length = std::snprintf(line, sizeof line, "%zu done, %zu failed, %zu left, %.1f pages/s",
                             done, failed, left, rate);
  // 90 done and 10 failed in 50 seconds make 2.0 pages/s; with 7300 left that is 3650 seconds,
  // "1:00:50 to go".
  if (rate > 0 && left > 0) {
    // Never "0:00:00" while a page is still to come.
    const long long to_go = std::max(1LL, std::llround(static_cast<double>(left) / rate));
    std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                  ", %lld:%02lld:%02lld to go", to_go / 3600, to_go / 60 % 60, to_go % 60);
  }
  return line;
}

}  // namespace velliper
