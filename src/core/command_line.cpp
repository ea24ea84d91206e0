#include "core/command_line.h"

#include "core/identity.h"

namespace velliper {
namespace {

CommandLine UsageError(const std::string& what) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::string(kProgramName) + ": " + what + "; see '" + kProgramName + " --help'";
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      return {CommandLine::Action::kHelp, std::nullopt, ""};
    } else if (options && argument == "--version") {
      return {CommandLine::Action::kVersion, std::nullopt, ""};
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      return UsageError("unknown option '" + argument + "'");
    } else if (line.address) {
      return UsageError("one address at most, not also '" + argument + "'");
    } else if (argument.empty()) {
      return UsageError("an empty address");
    } else {
      line.address = argument;
    }
  }
  return line;
}

std::string HelpText() {
  const std::string name = kProgramName;
  return "Usage: " + name +
         " [OPTION]... [ADDRESS]\n"
         "Browse web pages and read each one's source, its live HTML, that HTML\n"
         "without its scripts, and its text.\n"
         "\n"
         "ADDRESS is opened instead of the start page: a web address, a file, or a\n"
         "name completed as the address box completes it (example becomes\n"
         "http://www.example.com).\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "Exit status: 0 when the window was closed, 1 when it could not be opened,\n"
         "2 for a wrong command line.\n";
}

std::string VersionText(const std::string& version) {
  return std::string(kProgramName) + " " + version + "\n";
}

}  // namespace velliper
