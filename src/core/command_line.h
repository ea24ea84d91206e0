#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/views.h"

namespace velliper {

// What the program was asked for on its command line.
struct CommandLine {
  enum class Action { kRun, kDump, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::optional<std::string> address;  // to open instead of the start page, as typed
  std::string error;                   // for a usage error: one line, naming what was wrong
  // --dump: the view written to standard output, and how long to wait for
  // the page.
  TExtractionView view = evHTML;
  int timeout_seconds = 30;
  bool crlf = false;  // the bytes Save writes, instead of LF line ends
};

// Reads the arguments after the program's name: --help, --version, --dump
// with --views and --timeout, and at most one address (exactly one for
// --dump); "--" ends the options. An option's value follows it, or "=".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The view of a name of --views: source, html, noscripts, text.
std::optional<TExtractionView> ViewNamed(const std::string& name);
// The text --help and --version print.
std::string HelpText();
std::string VersionText(const std::string& version);

}  // namespace velliper
