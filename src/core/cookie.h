#pragma once

#include <cstdint>
#include <string>

namespace velliper {

// A cookie as a cookies.txt line and the engine both hold it.
struct Cookie {
  std::string domain;  // without the leading dot of one for subdomains too
  bool subdomains = false;
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  std::int64_t expires = 0;  // seconds since 1970; 0 for a cookie of the session
  std::string name;
  std::string value;

  bool operator==(const Cookie&) const = default;
};

}  // namespace velliper
