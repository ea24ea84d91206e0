#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "batch/robots.h"

namespace velliper {

// What a run owes each host it reads: at most so many of its pages at once,
// a pause after each start and each end of its pages before the next start,
// as wget's --wait keeps, and its robots.txt, asked for before its first
// page. Times are g_get_monotonic_time's microseconds.
class HostManners {
 public:
  HostManners(int per_host, int delay_ms, bool robots)
      : per_host_(per_host), delay_us_(std::int64_t(delay_ms) * 1000), robots_(robots) {}

  enum class Verdict {
    kGo,           // start it now
    kWait,         // not yet: at `wake_us` at the soonest, or when a page of the host ends
    kFetchRobots,  // its robots.txt first
    kRefused,      // its robots.txt disallows it
  };
  Verdict Ask(const std::string& host, const std::string& path, std::int64_t now_us,
              std::int64_t& wake_us) const;
  // A request of the host begins (a page, or its robots.txt), and ends.
  void Started(const std::string& host, std::int64_t now_us);
  void Ended(const std::string& host, std::int64_t now_us);
  void RobotsAsked(const std::string& host) { hosts_[host].robots = Robots::kAsked; }
  void RobotsKnown(const std::string& host, RobotsRules rules);

 private:
  enum class Robots { kUnknown, kAsked, kKnown };
  struct Host {
    int running = 0;
    std::int64_t next_start_us = 0;
    Robots robots = Robots::kUnknown;
    RobotsRules rules = RobotsRules::AllowAll();
    // The pause after a start or an end: the one asked for, or the longer
    // Crawl-delay of the host.
    std::int64_t Delay(std::int64_t asked_us) const;
  };

  int per_host_;
  std::int64_t delay_us_;
  bool robots_;
  std::map<std::string, Host> hosts_;
};

}  // namespace velliper
