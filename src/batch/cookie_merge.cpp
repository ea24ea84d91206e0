/*
 * Finds what each session changed by comparing its cookies with the given ones, then adds the
 * given ones that no session lost, in a map that holds one cookie per key.
 */
#include "batch/cookie_merge.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace velliper {
namespace {

// What names a cookie: one of the same key replaces it.
using Key = std::tuple<std::string, bool, std::string, std::string>;
Key KeyOf(const Cookie& cookie) {
  return {cookie.domain, cookie.subdomains, cookie.path, cookie.name};
}

bool Holds(const std::vector<Cookie>& cookies, const Cookie& cookie) {
  return std::find(cookies.begin(), cookies.end(), cookie) != cookies.end();
}

}  // namespace

std::vector<Cookie> MergedCookies(const std::vector<Cookie>& given,
                                  const std::vector<std::vector<Cookie>>& held) {
  std::map<Key, Cookie> jar;
  for (const std::vector<Cookie>& session : held) {
    for (const Cookie& cookie : session) {
      // With a=1 given, one session holding a=2 and another a=1, a=2 enters here; a=1 is left out
      // below, as the first session lacks it.
      if (!Holds(given, cookie)) jar.insert_or_assign(KeyOf(cookie), cookie);
    }
  }
  for (const Cookie& cookie : given) {
    // With no sessions this is true of every given cookie.
    const bool kept =
        std::all_of(held.begin(), held.end(),
                    [&](const std::vector<Cookie>& session) { return Holds(session, cookie); });
    // Unlike insert_or_assign, emplace leaves a cookie already under this key in place.
    if (kept) jar.emplace(KeyOf(cookie), cookie);
  }
  std::vector<Cookie> merged;
  merged.reserve(jar.size());
  for (auto& [key, cookie] : jar) merged.push_back(std::move(cookie));
  return merged;
}

}  // namespace velliper
