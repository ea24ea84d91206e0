// How many pages at once a slot of a machine allows.
#include "batch/job_slots.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/dump_run.h"

namespace velliper {
namespace {

constexpr std::uint64_t kGb = std::uint64_t(1) << 30;

TEST(JobSlots, TheSmallestLimitHolds) {
  struct Case {
    const char* what;
    SlotLimits limits;
    int jobs;
  } cases[] = {
      {"a large machine", {32, std::nullopt, std::nullopt, 64 * kGb, std::nullopt}, 8},
      {"a taskset of 2", {2, std::nullopt, std::nullopt, 64 * kGb, std::nullopt}, 2},
      {"a quota of 1.5 CPUs", {16, 1.5, std::nullopt, 64 * kGb, std::nullopt}, 2},
      {"Slurm's CPUs per task", {16, std::nullopt, 3L, 64 * kGb, std::nullopt}, 3},
      {"a cgroup's memory", {16, std::nullopt, std::nullopt, 64 * kGb, 3 * kGb + 5}, 3},
      {"the machine's memory", {16, std::nullopt, std::nullopt, 2 * kGb, 60 * kGb}, 2},
      {"less than a GB is still one job", {16, std::nullopt, std::nullopt, kGb / 2, 0}, 1},
      {"memory not known", {4, std::nullopt, std::nullopt, 0, std::nullopt}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(JobsFor(c.limits), c.jobs) << c.what;
}

TEST(JobSlots, ReadsTheCgroupFiles) {
  EXPECT_EQ(CpuQuotaOfCpuMax("200000 100000\n"), 2.0);
  EXPECT_EQ(CpuQuotaOfCpuMax("50000 100000"), 0.5);
  EXPECT_EQ(CpuQuotaOfCpuMax("max 100000\n"), std::nullopt);
  EXPECT_EQ(CpuQuotaOfCpuMax(""), std::nullopt);
  EXPECT_EQ(CpuQuotaOfCfs("300000\n", "100000\n"), 3.0);
  EXPECT_EQ(CpuQuotaOfCfs("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(MemoryLimitOf("2147483648\n"), 2 * kGb);
  EXPECT_EQ(MemoryLimitOf("max\n"), std::nullopt);
  EXPECT_EQ(MemoryLimitOf("9223372036854771712\n"), std::nullopt);
}

// This process on one CPU, as `taskset -c 0` starts it.
TEST(JobSlots, AnAffinityOfOneCpuIsOneJob) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(ReadSlotLimits().cpus, 1);
  EXPECT_EQ(DefaultJobs(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

// This process in a cgroup of its own with a quota of two CPUs, as a
// container or a Slurm slot of two CPUs runs it.
TEST(JobSlots, ACgroupQuotaOfTwoCpusIsTwoJobs) {
  namespace fs = std::filesystem;
  const std::string name = "/velliper-test-" + std::to_string(getpid());
  struct Layout {
    std::string mount;
    std::string marker;  // a file only the real controller's mount has
    std::vector<std::pair<std::string, std::string>> quota;
  } layouts[] = {
      {"/sys/fs/cgroup/cpu",
       "cpu.cfs_period_us",
       {{"cpu.cfs_period_us", "100000"}, {"cpu.cfs_quota_us", "200000"}}},
      {"/sys/fs/cgroup", "cgroup.controllers", {{"cpu.max", "200000 100000"}}},
  };
  auto write = [](const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text << std::flush;
    return static_cast<bool>(file);
  };
  for (const Layout& layout : layouts) {
    const std::string folder = layout.mount + name;
    std::error_code made;
    if (!fs::exists(layout.mount + "/" + layout.marker) || !fs::create_directory(folder, made)) {
      continue;
    }
    bool ok = true;
    for (const auto& [file, text] : layout.quota) ok = ok && write(folder + "/" + file, text);
    if (ok && write(folder + "/cgroup.procs", std::to_string(getpid()))) {
      const SlotLimits limits = ReadSlotLimits();
      write(layout.mount + "/cgroup.procs", std::to_string(getpid()));
      fs::remove(folder, made);
      EXPECT_EQ(limits.cpu_quota, 2.0) << layout.mount;
      if (limits.cpus >= 2 &&
          (limits.memory_available == 0 || limits.memory_available >= 2 * kGb)) {
        EXPECT_EQ(JobsFor(limits), 2);
      }
      return;
    }
    write(layout.mount + "/cgroup.procs", std::to_string(getpid()));
    fs::remove(folder, made);
  }
  GTEST_SKIP() << "no cgroup with a CPU quota can be made here (it needs root and a cpu "
                  "controller)";
}

}  // namespace
}  // namespace velliper
