#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velliper::browser {

// How a file beside the pages is asked for: as the pages are.
struct FetchSettings {
  std::optional<std::string> user_agent;  // in place of the engine's own; the token is added
  std::optional<std::string> proxy;
  std::vector<std::pair<std::string, std::string>> headers;
  unsigned int timeout_seconds = 30;
};

// Reads `address` (http or https) with the engine's own HTTP library, the
// body handed to `piece` as it arrives, in the order it comes, until `piece`
// returns false or it ends. False, with `error`, when it cannot be had or
// its status is 400 or more. Waits for the answer: for what is read before
// the pages.
bool Fetch(const std::string& address, const FetchSettings& settings,
           const std::function<bool(std::string_view)>& piece, std::string& error);

}  // namespace velliper::browser
