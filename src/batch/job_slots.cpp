/*
 * Works out how many pages may be read at once from what the system grants this process.
 * ReadSlotLimits gathers the CPU and memory limits, and JobsFor lets the tightest one decide. The
 * cgroup files are tried in their v2 form first and then in v1's, for CPU and memory separately. A
 * quota or memory figure that can't be read stays unset and doesn't bind, while an unreadable
 * affinity mask counts as one CPU.
 */
#include "batch/job_slots.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "text/ascii.h"

namespace velliper {
namespace {

constexpr std::uint64_t kGb = std::uint64_t(1) << 30;
constexpr int kMostJobs = 8;

// The whole trimmed text must be the number: "12" gives 12, while "12x", "max", an empty text or a
// value too large for the type gives none.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  text = TrimmedBlanks(text);
  Number number{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

// None only when the file can't be opened; an empty file gives an empty string.
std::optional<std::string> FileText(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The folder of `controller` for this process: its own cgroup where the
// mount shows it, else the mount's root, which a container's namespace makes
// its own. Empty `controller` for cgroup v2.
std::string CgroupFolder(const std::string& controller) {
  std::string mount = controller.empty() ? "/sys/fs/cgroup" : "/sys/fs/cgroup/" + controller;
  std::ifstream cgroups("/proc/self/cgroup");
  for (std::string line; std::getline(cgroups, line);) {
    // "ID:CONTROLLERS:PATH"; v2's has no controllers.
    const std::size_t first = line.find(':');
    // Without a first colon, first + 1 wraps to 0, which is still a valid start; the check below
    // then drops the line.
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::stringstream names(controllers);
    // For v2 only a line with an empty controller list matches, such as "0::/a". For v1 a whole
    // name must match: "cpu" is found in "cpu,cpuacct" but not in "cpuset".
    bool named = controller.empty() && controllers.empty();
    for (std::string name; !named && std::getline(names, name, ',');) named = name == controller;
    if (!named) continue;
    std::string own = mount + line.substr(second + 1);
    // cgroup.procs serves as the probe for whether the folder is there under this mount.
    if (FileText(own + "/cgroup.procs")) return own;
  }
  return mount;
}

}  // namespace

// With 16 CPUs, a quota of 2.5 and 6.7 GB available, cpus becomes 3, by_memory 6 and the result 3.
int JobsFor(const SlotLimits& limits) {
  double cpus = static_cast<double>(std::max(1L, limits.cpus));
  // Rounded up, so that half a CPU's quota still counts as one.
  if (limits.cpu_quota) cpus = std::min(cpus, std::ceil(*limits.cpu_quota));
  if (limits.slurm_cpus && *limits.slurm_cpus > 0) {
    cpus = std::min(cpus, static_cast<double>(*limits.slurm_cpus));
  }
  std::optional<std::uint64_t> memory;
  if (limits.memory_available > 0) memory = limits.memory_available;
  // With the machine's memory unknown, value_or lets the cgroup's figure stand alone.
  if (limits.memory_left)
    memory = std::min(memory.value_or(*limits.memory_left), *limits.memory_left);
  // Unknown memory limits nothing but the CPUs.
  // Whole gigabytes: a job wants one of its own.
  const double by_memory = memory ? std::floor(static_cast<double>(*memory) / kGb) : kMostJobs;
  const double jobs = std::min({static_cast<double>(kMostJobs), cpus, by_memory});
  // Less than 1 GB floors to 0 jobs, but a run needs one.
  return std::max(1, static_cast<int>(jobs));
}

// "250000 100000" gives 2.5; "max 100000" gives none, since "max" is no number.
std::optional<double> CpuQuotaOfCpuMax(std::string_view cpu_max) {
  cpu_max = TrimmedBlanks(cpu_max);
  const std::size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::optional<long> quota = NumberOf<long>(cpu_max.substr(0, space));
  const std::optional<long> period = NumberOf<long>(cpu_max.substr(space + 1));
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<double>(*quota) / static_cast<double>(*period);
}

// A quota of -1 parses as a number, so the test for <= 0 is what turns it into none.
std::optional<double> CpuQuotaOfCfs(std::string_view quota, std::string_view period) {
  const std::optional<long> q = NumberOf<long>(quota);
  const std::optional<long> p = NumberOf<long>(period);
  if (!q || !p || *q <= 0 || *p <= 0) return std::nullopt;
  return static_cast<double>(*q) / static_cast<double>(*p);
}

std::optional<std::uint64_t> MemoryLimitOf(std::string_view limit) {
  const std::optional<std::uint64_t> bytes = NumberOf<std::uint64_t>(limit);
  // v1 writes its "no limit" as the largest page-aligned number below 2^63.
  if (!bytes || *bytes >= (std::uint64_t(1) << 62)) return std::nullopt;
  return bytes;
}

SlotLimits ReadSlotLimits() {
  SlotLimits limits;
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails where the kernel's mask is larger than cpu_set_t.
  limits.cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;

  const std::string v2 = CgroupFolder("");
  // A cpu.max saying "max" is still an answer: the v1 files are read only when it can't be opened.
  if (std::optional<std::string> cpu_max = FileText(v2 + "/cpu.max")) {
    limits.cpu_quota = CpuQuotaOfCpuMax(*cpu_max);
  } else {
    const std::string v1 = CgroupFolder("cpu");
    std::optional<std::string> quota = FileText(v1 + "/cpu.cfs_quota_us");
    std::optional<std::string> period = FileText(v1 + "/cpu.cfs_period_us");
    if (quota && period) limits.cpu_quota = CpuQuotaOfCfs(*quota, *period);
  }
  if (const char* slurm = std::getenv("SLURM_CPUS_PER_TASK")) {
    limits.slurm_cpus = NumberOf<long>(slurm);
  }

  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kilobytes = 0;
  // Each turn reads a name and a number, then skips the unit and the newline. A line of another
  // shape ends the loop, leaving memory_available at 0, for unknown.
  while (meminfo >> name >> kilobytes) {
    if (name == "MemAvailable:") {
      limits.memory_available = kilobytes * 1024;
      break;
    }
    meminfo.ignore(64, '\n');
  }
  // What the cgroup's limit leaves, beyond what the cgroup already uses.
  std::optional<std::string> limit = FileText(v2 + "/memory.max");
  std::optional<std::string> used = FileText(v2 + "/memory.current");
  if (!limit) {
    const std::string v1 = CgroupFolder("memory");
    limit = FileText(v1 + "/memory.limit_in_bytes");
    used = FileText(v1 + "/memory.usage_in_bytes");
  }
  if (std::optional<std::uint64_t> bytes = limit ? MemoryLimitOf(*limit) : std::nullopt) {
    // Usage that can't be read counts as 0, leaving the whole limit.
    const std::uint64_t in_use = used ? NumberOf<std::uint64_t>(*used).value_or(0) : 0;
    // The numbers are unsigned, so usage above the limit would wrap to a huge remainder; 0 makes
    // JobsFor settle on one job.
    limits.memory_left = *bytes > in_use ? *bytes - in_use : 0;
  }
  return limits;
}

}  // namespace velliper
