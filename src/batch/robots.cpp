#include "batch/robots.h"

#include <algorithm>
#include <charconv>

#include "text/ascii.h"

namespace velliper {
namespace {

// Whether `pattern` ("*" any characters, a final "$" the end) matches the
// start of `path`, by a walk that keeps every place a "*" may stand for.
bool Matches(std::string_view pattern, std::string_view path) {
  const bool anchored = !pattern.empty() && pattern.back() == '$';
  if (anchored) pattern.remove_suffix(1);
  std::vector<bool> at(path.size() + 1, false);  // the places in `path` reached so far
  at[0] = true;
  for (char c : pattern) {
    std::vector<bool> next(path.size() + 1, false);
    bool any = false;
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (!at[i]) continue;
      if (c == '*') {
        for (std::size_t j = i; j <= path.size(); ++j) next[j] = true;
        any = true;
        break;
      }
      if (i < path.size() && path[i] == c) {
        next[i + 1] = true;
        any = true;
      }
    }
    if (!any) return false;
    at.swap(next);
  }
  return anchored ? at[path.size()] : std::find(at.begin(), at.end(), true) != at.end();
}

}  // namespace

RobotsRules RobotsRules::DisallowAll() {
  RobotsRules rules;
  rules.rules_.push_back({"/", false});
  return rules;
}

RobotsRules RobotsRules::Parse(std::string_view text, std::string_view token) {
  const std::string own = AsciiLower(token);
  // The group of our token and that of "*", each the union of its records.
  RobotsRules ours, anyone;
  bool ours_named = false;
  std::vector<RobotsRules*> group;  // the groups the lines under way are for
  bool in_agents = false;           // a run of user-agent lines under way
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = line.substr(0, line.find('#'));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = AsciiLower(TrimmedBlanks(line.substr(0, colon)));
    const std::string_view value = TrimmedBlanks(line.substr(colon + 1));
    if (key == "user-agent") {
      if (!in_agents) group.clear();
      in_agents = true;
      const std::string agent = AsciiLower(value);
      if (agent == "*") {
        group.push_back(&anyone);
      } else if (!agent.empty() && own.find(agent) != std::string::npos) {
        group.push_back(&ours);
        ours_named = true;
      }
      continue;
    }
    in_agents = false;
    for (RobotsRules* rules : group) {
      if (key == "allow" || key == "disallow") {
        // An empty Disallow allows all, as no rule does.
        if (!value.empty()) rules->rules_.push_back({std::string(value), key == "allow"});
      } else if (key == "crawl-delay") {
        double seconds = 0;
        auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error == std::errc() && seconds >= 0) rules->crawl_delay_ = seconds;
      }
    }
  }
  return ours_named ? ours : anyone;
}

bool RobotsRules::Allows(std::string_view path) const {
  // "/robots.txt" itself is always allowed.
  if (path == "/robots.txt") return true;
  std::size_t best = 0;
  bool allowed = true;
  bool found = false;
  for (const Rule& rule : rules_) {
    if (!Matches(rule.pattern, path)) continue;
    const std::size_t length = rule.pattern.size();
    if (!found || length > best || (length == best && rule.allow)) {
      best = length;
      allowed = rule.allow;
      found = true;
    }
  }
  return allowed;
}

}  // namespace velliper
