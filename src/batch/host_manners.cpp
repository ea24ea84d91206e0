#include "batch/host_manners.h"

#include <algorithm>
#include <cmath>

namespace velliper {

HostManners::Verdict HostManners::Ask(const std::string& host, const std::string& path,
                                      std::int64_t now_us, std::int64_t& wake_us) const {
  const auto found = hosts_.find(host);
  const Host none;
  const Host& known = found != hosts_.end() ? found->second : none;
  if (robots_) {
    if (known.robots == Robots::kUnknown) {
      // Its robots.txt is a request of the host too, and waits as one.
      if (known.running > 0 && per_host_ > 0 && known.running >= per_host_) return Verdict::kWait;
      if (now_us < known.next_start_us) {
        wake_us = known.next_start_us;
        return Verdict::kWait;
      }
      return Verdict::kFetchRobots;
    }
    if (known.robots == Robots::kAsked) return Verdict::kWait;
    if (!known.rules.Allows(path)) return Verdict::kRefused;
  }
  if (per_host_ > 0 && known.running >= per_host_) return Verdict::kWait;
  if (now_us < known.next_start_us) {
    wake_us = known.next_start_us;
    return Verdict::kWait;
  }
  return Verdict::kGo;
}

std::int64_t HostManners::Host::Delay(std::int64_t asked_us) const {
  if (!rules.crawl_delay()) return asked_us;
  return std::max(asked_us, static_cast<std::int64_t>(std::llround(*rules.crawl_delay() * 1e6)));
}

void HostManners::Started(const std::string& host, std::int64_t now_us) {
  Host& known = hosts_[host];
  ++known.running;
  known.next_start_us = std::max(known.next_start_us, now_us + known.Delay(delay_us_));
}

void HostManners::Ended(const std::string& host, std::int64_t now_us) {
  Host& known = hosts_[host];
  known.running = std::max(0, known.running - 1);
  // The engine sends a page's request some time after it was asked for, so
  // the pause is also kept from the page's end: two requests then never
  // reach the host closer than the pause.
  known.next_start_us = std::max(known.next_start_us, now_us + known.Delay(delay_us_));
}

void HostManners::RobotsKnown(const std::string& host, RobotsRules rules) {
  Host& known = hosts_[host];
  known.robots = Robots::kKnown;
  known.rules = std::move(rules);
}

}  // namespace velliper
