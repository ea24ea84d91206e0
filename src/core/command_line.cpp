#include "core/command_line.h"

#include "core/identity.h"

#include <stdexcept>

namespace velliper {
namespace {

CommandLine UsageError(const std::string& what) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::string(kProgramName) + ": " + what + "; see '" + kProgramName + " --help'";
  return line;
}

// An answer that needs nothing else of the command line.
CommandLine Only(CommandLine::Action action) {
  CommandLine line;
  line.action = action;
  return line;
}

}  // namespace

std::optional<TExtractionView> ViewNamed(const std::string& name) {
  if (name == "source") return evSource;
  if (name == "html") return evHTML;
  if (name == "noscripts") return evHTMLNoScripts;
  if (name == "text") return evText;
  return std::nullopt;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options = true;
  bool dump = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An option of a value: --name VALUE or --name=VALUE.
    auto value_of = [&](const std::string& name) -> std::optional<std::string> {
      if (argument == name) {
        if (i + 1 == arguments.size()) return std::nullopt;
        return arguments[++i];
      }
      return argument.substr(name.size() + 1);
    };
    auto is = [&](const std::string& name) {
      return argument == name || argument.rfind(name + "=", 0) == 0;
    };
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      return Only(CommandLine::Action::kHelp);
    } else if (options && argument == "--version") {
      return Only(CommandLine::Action::kVersion);
    } else if (options && argument == "--dump") {
      dump = true;
    } else if (options && argument == "--crlf") {
      line.crlf = true;
    } else if (options && is("--views")) {
      std::optional<std::string> value = value_of("--views");
      if (!value) return UsageError("--views needs a view: source, html, noscripts or text");
      std::optional<TExtractionView> view = ViewNamed(*value);
      if (!view) {
        return UsageError(value->find(',') != std::string::npos
                              ? "--views takes one view in this version, not '" + *value + "'"
                              : "no view is called '" + *value +
                                    "' (source, html, noscripts, text)");
      }
      line.view = *view;
    } else if (options && is("--timeout")) {
      std::optional<std::string> value = value_of("--timeout");
      int seconds = 0;
      std::size_t used = 0;
      try {
        seconds = value ? std::stoi(*value, &used) : 0;
      } catch (const std::exception&) {
        seconds = 0;
      }
      if (!value || used != value->size() || seconds <= 0) {
        return UsageError("--timeout needs a number of seconds above 0");
      }
      line.timeout_seconds = seconds;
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
  if (dump) {
    if (!line.address) return UsageError("--dump needs an address");
    line.action = CommandLine::Action::kDump;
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
         "      --dump           write a view of ADDRESS to standard output, with\n"
         "                       line ends of LF, instead of opening the window; with\n"
         "                       no display, on a virtual one of its own (Xvfb)\n"
         "      --views=VIEW     the view --dump writes: source, html (the default),\n"
         "                       noscripts or text\n"
         "      --timeout=SECONDS  how long --dump waits for the page (default 30)\n"
         "      --crlf           --dump writes the bytes the window's Save writes:\n"
         "                       CR LF line ends, a source in its page's character set\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "Exit status: 0 when the window was closed or the view written, 1 when the\n"
         "window could not be opened or the page not read, 2 for a wrong command line,\n"
         "3 when --dump could not start its virtual display.\n";
}

std::string VersionText(const std::string& version) {
  return std::string(kProgramName) + " " + version + "\n";
}

}  // namespace velliper
