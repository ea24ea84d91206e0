#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velliper::test {

// The processes that descend from `root` (this one when not given) and whose
// command line holds `name` (all of them for an empty name).
std::vector<pid_t> DescendantsNamed(const std::string& name, pid_t root = 0);

}  // namespace velliper::test
