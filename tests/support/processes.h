#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velliper::test {

// The processes that descend from this one and whose command line holds `name`.
std::vector<pid_t> DescendantsNamed(const std::string& name);

}  // namespace velliper::test
