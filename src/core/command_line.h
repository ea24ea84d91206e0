#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velliper {

// What the program was asked for on its command line.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::optional<std::string> address;  // to open instead of the start page, as typed
  std::string error;                   // for a usage error: one line, naming what was wrong
};

// Reads the arguments after the program's name: --help, --version, and at
// most one address; "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help and --version print.
std::string HelpText();
std::string VersionText(const std::string& version);

}  // namespace velliper
