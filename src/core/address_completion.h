#pragma once

#include <string>

namespace velliper {

// The completion of a typed address: unchanged when it holds a colon; else
// "www." and ".com" are added unless it begins with "www." or ends with ".com"
// (exact, case-sensitive), and then "http://" in front.
std::string CompleteAddress(const std::string& typed);

// Ctrl+Enter: "http://www." + typed + ".com".
std::string WrapAddress(const std::string& typed);

}  // namespace velliper
