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
      {{"--bogus"},
       Action::kUsageError,
       std::nullopt,
       "velliper: unknown option '--bogus'; see 'velliper --help'"},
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

TEST(CommandLine, ReadsTheDumpAndItsOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: a dump of `view` within `seconds`
    TExtractionView view;
    int seconds;
  } cases[] = {
      {{"--dump", "a.org"}, "", evHTML, 30},
      {{"--dump", "--views", "text", "a.org"}, "", evText, 30},
      {{"a.org", "--views=source", "--dump", "--timeout=5", "--crlf"}, "", evSource, 5},
      {{"--dump", "--timeout", "12", "--views", "noscripts", "a.org"}, "", evHTMLNoScripts, 12},
      {{"--dump"}, "velliper: --dump needs an address; see 'velliper --help'", evHTML, 30},
      {{"--dump", "a.org", "--views"},
       "velliper: --views needs a view: source, html, noscripts or text; see 'velliper --help'",
       evHTML,
       30},
      {{"--dump", "--views=dom", "a.org"},
       "velliper: no view is called 'dom' (source, html, noscripts, text); see 'velliper --help'",
       evHTML,
       30},
      {{"--dump", "--views=html,text", "a.org"},
       "velliper: --views takes one view in this version, not 'html,text'; see 'velliper --help'",
       evHTML,
       30},
      {{"--dump", "--timeout=0", "a.org"},
       "velliper: --timeout needs a number of seconds above 0; see 'velliper --help'",
       evHTML,
       30},
      {{"--dump", "--timeout=5s", "a.org"},
       "velliper: --timeout needs a number of seconds above 0; see 'velliper --help'",
       evHTML,
       30},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.error, c.error) << c.arguments.back();
    if (!c.error.empty()) {
      EXPECT_EQ(line.action, Action::kUsageError);
      continue;
    }
    EXPECT_EQ(line.action, Action::kDump);
    EXPECT_EQ(line.address, "a.org");
    EXPECT_EQ(line.view, c.view);
    EXPECT_EQ(line.timeout_seconds, c.seconds);
    EXPECT_EQ(line.crlf, c.arguments.back() == "--crlf");
  }
}

}  // namespace
}  // namespace velliper
