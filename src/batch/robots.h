#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// What a host's robots.txt asks of a reader with a product token, by the
// rules of RFC 9309: the group of the token (matched without case), else
// that of "*"; the longest rule that matches a path wins, Allow over
// Disallow at equal length; "*" matches any characters and a final "$" the
// end. Crawl-delay, which many hosts give, is kept too.
class RobotsRules {
 public:
  static RobotsRules Parse(std::string_view text, std::string_view token);
  static RobotsRules AllowAll() { return {}; }
  static RobotsRules DisallowAll();

  // `path` with its query, as it is sent: "/a/b?c".
  bool Allows(std::string_view path) const;
  // Seconds between two requests, where the group asks for them.
  std::optional<double> crawl_delay() const { return crawl_delay_; }

 private:
  struct Rule {
    std::string pattern;
    bool allow = false;
  };
  std::vector<Rule> rules_;
  std::optional<double> crawl_delay_;
};

}  // namespace velliper
