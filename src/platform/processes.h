#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velliper::platform {

// The processes that descend from `root` (this one when not given) and whose
// command line holds `name` (all of them for an empty name).
std::vector<pid_t> DescendantsNamed(const std::string& name, pid_t root = 0);

// How many memory mappings `pid` holds now; none when they cannot be read,
// as when the process has ended.
std::optional<std::size_t> MappingCount(pid_t pid);

// The kernel's bound on the memory mappings of one process.
std::size_t MappingLimit();

}  // namespace velliper::platform
