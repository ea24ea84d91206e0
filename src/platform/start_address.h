#pragma once

#include <string>

namespace velliper::platform {

// An address given on the command line: a file that is there opens as a
// file; anything else is completed as the address box completes it.
std::string StartAddress(const std::string& typed);

}  // namespace velliper::platform
