#pragma once

#include <optional>
#include <string>

#include "batch/command_line.h"

namespace velliper {

// The environment variable that makes a run of --dump a process that reads
// pages for another run: its number of jobs. Its socket is descriptor 3.
inline constexpr const char* kReaderJobsVariable = "VELLIPER_READER_JOBS";
inline constexpr int kReaderSocket = 3;

// In a process a run started to read for it, its number of jobs, the
// variable cleared for the processes this one starts; nothing in any other,
// or with `error` where the variable is set but there is no socket. Before
// anything opens a descriptor, which could take the socket's number.
std::optional<int> TakeReaderJobs(std::string& error);

// Reads the pages the run on the other end of the socket asks for, with
// `jobs` web views, until it closes the socket, on the main loop, with GTK
// initialised; returns the exit status.
int RunReaderProcess(const DumpOptions& options, int jobs);

}  // namespace velliper
