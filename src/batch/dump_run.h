#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"

namespace velliper {

// Exit statuses of --dump.
enum DumpStatus {
  kDumpAllRead = 0,
  kDumpSomeFailed = 1,
  kDumpUsage = 2,    // a wrong command line
  kDumpStopped = 3,  // could not start, or had to stop
  // Stopped by a signal: 128 + its number, as a shell reports it.
};

// Reads the pages of `options` to the end, on the main loop, with GTK
// initialised; returns the exit status. Messages go to standard error.
// `arguments`, those the options were read from, start the processes that
// read for a run of many jobs.
int RunDump(const DumpOptions& options, std::vector<std::string> arguments);

// Pages at once when --jobs is not given: one per CPU the process may use
// (its affinity, its cgroup's quota, Slurm's CPUs per task), at most 8, and
// at most one per GB of the memory it may use (the machine's available
// memory, and what its cgroup's limit leaves).
int DefaultJobs();

}  // namespace velliper
