#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velliper {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsOptionsAndOneAddress) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> address;
    std::string error;
  } cases[] = {
      {{}, Action::kRun, std::nullopt, ""},
      {{"example.org"}, Action::kRun, "example.org", ""},
      {{"--help"}, Action::kHelp, std::nullopt, ""},
      {{"-h", "x"}, Action::kHelp, std::nullopt, ""},
      {{"x", "--version"}, Action::kVersion, std::nullopt, ""},
      {{"--", "-page.html"}, Action::kRun, "-page.html", ""},
      {{"--dump"},
       Action::kUsageError,
       std::nullopt,
       "velliper: unknown option '--dump'; see 'velliper --help'"},
      {{"-x"},
       Action::kUsageError,
       std::nullopt,
       "velliper: unknown option '-x'; see 'velliper --help'"},
      {{"a", "b"},
       Action::kUsageError,
       std::nullopt,
       "velliper: one address at most, not also 'b'; see 'velliper --help'"},
      {{""},
       Action::kUsageError,
       std::nullopt,
       "velliper: an empty address; see 'velliper --help'"},
      {{"-"}, Action::kRun, "-", ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.address, c.address) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

}  // namespace
}  // namespace velliper
