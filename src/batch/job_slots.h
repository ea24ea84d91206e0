#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velliper {

// What the process may use of the machine, as far as it can tell: a job of
// Slurm, a container or a taskset may have less than the machine.
struct SlotLimits {
  long cpus = 1;                             // in the process's affinity mask
  std::optional<double> cpu_quota;           // CPUs' worth of the cgroup's quota
  std::optional<long> slurm_cpus;            // SLURM_CPUS_PER_TASK
  std::uint64_t memory_available = 0;        // the machine's, in bytes; 0 unknown
  std::optional<std::uint64_t> memory_left;  // under the cgroup's limit, in bytes
};

// Pages at once for a slot: one per CPU it may use, at most 8, and at most
// one per GB of the memory it may use; at least 1.
int JobsFor(const SlotLimits& limits);

// The cgroup files' texts, read as the kernel writes them.
// cgroup v2 cpu.max: "QUOTA PERIOD", or "max PERIOD" for none.
std::optional<double> CpuQuotaOfCpuMax(std::string_view cpu_max);
// cgroup v1 cpu.cfs_quota_us and cpu.cfs_period_us; a quota of -1 is none.
std::optional<double> CpuQuotaOfCfs(std::string_view quota, std::string_view period);
// memory.max (v2) or memory.limit_in_bytes (v1): bytes, or none for "max" or
// v1's "no limit", which is a number near 2^63.
std::optional<std::uint64_t> MemoryLimitOf(std::string_view limit);

// The limits of this process, read from the system.
SlotLimits ReadSlotLimits();

}  // namespace velliper
