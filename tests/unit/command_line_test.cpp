/*
 * Feeds argument lists to ParseCommandLine and compares the CommandLine that comes back: its
 * action, its address, its dump options and the exact text of its error. Plain runs and dumps have
 * a table each, where an error row holds the whole message, so a reworded message needs its rows
 * changed too. A shard given as auto takes two steps: parsing accepts it, then ResolveAutoShard
 * fills in the index and count from environment variables, here read from a map in each row. The
 * last test compares the text of OptionsHelp with the README.
 */
#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velliper {
namespace {

using Action = CommandLine::Action;

// Help and version win over an address on either side of them and leave it unset, as `-h x` and `x
// --version` show. After `--` a leading dash no longer marks an option, so `-page.html` is an
// address; a lone `-` is one even without it.
TEST(CommandLine, ReadsOptionsAndOneAddress) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    // Unset differs from empty: no argument at all is a run without an address, while an empty
    // argument is a usage error. With `a b` the address stays unset, though one address alone
    // would be accepted.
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
    // front() on an empty vector is undefined, and the first row has no arguments.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.address, c.address) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

// A value may follow its option after `=` or as the next argument, and the rows mix both forms.
// Number ranges are tried just past their edges: 0 for --timeout and --jobs, 101 for --retries,
// and shard 3 of 3, whose indexes run from 0 to 2.
TEST(CommandLine, ReadsTheDumpAndItsOptions) {
  // The views of a dump without --views, in the order expected. The error texts name seven views;
  // dom, links and changes have to be asked for.
  const std::vector<TExtractionView> all = {evSource, evHTML, evHTMLNoScripts, evText};
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: a dump as `check` says
    // Error rows leave this empty, and calling an empty std::function throws
    // std::bad_function_call, so the loop must skip the call for them.
    std::function<bool(const DumpOptions&)> check;
  } cases[] = {
      {{"--dump", "a.org"},
       "",
       [&](const DumpOptions& d) {
         // These are the defaults. A jobs value of 0 lies below the 1 that --jobs accepts, so it
         // tells an absent option from a given one.
         return d.addresses == std::vector<std::string>{"a.org"} && d.views == all &&
                d.timeout_seconds == 30 && !d.crlf && d.jobs == 0 && d.shard_count == 1 &&
                d.javascript && !d.TextAlone();
       }},
      {{"--dump", "--views", "text", "a.org"},
       "",
       [](const DumpOptions& d) { return d.views == std::vector{evText} && d.TextAlone(); }},
      {{"--dump", "--views=text,source", "a.org", "b.org"},
       "",
       [](const DumpOptions& d) {
         // Comparing vectors checks the order as well: `text,source` stays as typed and is not
         // sorted into the order of the defaults.
         return d.views == std::vector{evText, evSource} && d.addresses.size() == 2 &&
                !d.TextAlone();
       }},
      {{"--dump", "--urls=-", "--views=html", "--out", "dir", "--crlf", "-q"},
       "",
       [](const DumpOptions& d) {
         return d.urls_file == "-" && d.out_dir == "dir" && d.crlf && d.quiet && !d.TextAlone();
       }},
      {{"--dump", "--timeout", "12", "--settle=250", "--wait-for", "#done", "a"},
       "",
       [](const DumpOptions& d) {
         return d.timeout_seconds == 12 && d.settle_ms == 250 && d.wait_for == "#done";
       }},
      {{"--dump", "--javascript=off", "--user-agent", "Bot/1", "-j", "4", "--renew=7", "a"},
       "",
       [](const DumpOptions& d) {
         return !d.javascript && d.user_agent == "Bot/1" && d.jobs == 4 && d.renew == 7;
       }},
      {{"--dump", "--settle=idle", "--scroll", "--retries=3", "--per-host=2", "--delay", "250",
        "--robots", "--warc=a.warc.gz", "a"},
       "",
       [](const DumpOptions& d) {
         // Bare `idle` sets the flag and a settle time of 500 ms. `idle:1200` replaces the 500,
         // and `idle:` without a number is an error rather than a return to the default.
         return d.settle_idle && d.settle_ms == 500 && d.scroll && d.retries == 3 &&
                d.per_host == 2 && d.delay_ms == 250 && d.robots && d.warc == "a.warc.gz";
       }},
      {{"--dump", "--settle=idle:1200", "a"},
       "",
       [](const DumpOptions& d) { return d.settle_idle && d.settle_ms == 1200; }},
      {{"--dump", "--settle=idle:", "a"},
       "velliper: --settle needs a number of milliseconds from 0 to 600000, or idle[:MS]; see "
       "'velliper --help'",
       {}},
      {{"--dump", "--settle=idler", "a"},
       "velliper: --settle needs a number of milliseconds from 0 to 600000, or idle[:MS]; see "
       "'velliper --help'",
       {}},
      {{"--dump", "--retries=101", "a"},
       "velliper: --retries needs a number of retries from 0 to 100; see 'velliper --help'",
       {}},
      {{"--dump", "--shard=2/3", "a"},
       "",
       [](const DumpOptions& d) { return d.shard_index == 2 && d.shard_count == 3; }},
      {{"--dump"}, "velliper: --dump needs an address, or --urls; see 'velliper --help'", {}},
      {{"--dump", "--urls", "list", "a"},
       "velliper: --dump takes addresses or --urls, not both; see 'velliper --help'",
       {}},
      {{"--views=text", "a"}, "velliper: --views belongs to --dump; see 'velliper --help'", {}},
      {{"--dump", "a.org", "--views"},
       "velliper: --views needs a list of source, html, noscripts, text, dom, links, "
       "changes; see 'velliper --help'",
       {}},
      {{"--dump", "--views=html,dom", "a"},
       "",
       [](const DumpOptions& d) {
         return d.views == std::vector<TExtractionView>{evHTML, evDocument};
       }},
      {{"--dump", "--views=html,xml", "a"},
       "velliper: no view is called 'xml' (source, html, noscripts, text, dom, links, "
       "changes); see 'velliper --help'",
       {}},
      {{"--dump", "--charset=shift_jis", "a"},
       "",
       [](const DumpOptions& d) { return d.charset == std::optional<std::string>("Shift_JIS"); }},
      {{"--dump", "--charset=klingon", "a"},
       "velliper: no character set is called 'klingon'; see 'velliper --help'",
       {}},
      {{"--dump", "--views=html,", "a"},
       "velliper: no view is called '' (source, html, noscripts, text, dom, links, "
       "changes); see 'velliper --help'",
       {}},
      {{"--dump", "--views=text,text", "a"},
       "velliper: --views names 'text' twice; see 'velliper --help'",
       {}},
      {{"--dump", "--timeout=0", "a"},
       "velliper: --timeout needs a number of seconds from 1 to 86400; see 'velliper --help'",
       {}},
      {{"--dump", "--timeout=5s", "a"},
       "velliper: --timeout needs a number of seconds from 1 to 86400; see 'velliper --help'",
       {}},
      {{"--dump", "--jobs=0", "a"},
       "velliper: --jobs needs a number of pages at once from 1 to 256; see 'velliper --help'",
       {}},
      {{"--dump", "--shard=3/3", "a"},
       "velliper: --shard needs I/N, with I from 0 to N-1; see 'velliper --help'",
       {}},
      {{"--dump", "--shard=1", "a"},
       "velliper: --shard needs I/N, with I from 0 to N-1; see 'velliper --help'",
       {}},
      {{"--dump", "--javascript=no", "a"},
       "velliper: --javascript takes on or off; see 'velliper --help'",
       {}},
      {{"--dump", "--user-agent=Bot/1\r\nX-Evil: 1", "a"},
       "velliper: --user-agent needs a text in UTF-8 without control characters; see 'velliper "
       "--help'",
       {}},
      {{"--dump", "--user-agent=Bot\x7f", "a"},
       "velliper: --user-agent needs a text in UTF-8 without control characters; see 'velliper "
       "--help'",
       {}},
      {{"--dump", "--user-agent=Bot \xC3", "a"},
       "velliper: --user-agent needs a text in UTF-8 without control characters; see 'velliper "
       "--help'",
       {}},
      {{"--dump", "--user-agent=B\xC3\xB6t \xF0\x9F\x98\x80", "a"},
       "",
       [](const DumpOptions& d) { return d.user_agent == "B\xC3\xB6t \xF0\x9F\x98\x80"; }},
      {{"--dump", "--header=X-A: one two", "--header", "Accept-Language:eo", "--proxy",
        "socks5://127.0.0.1:1080", "--cookies=in.txt", "--cookie-jar", "out.txt", "a"},
       "",
       [](const DumpOptions& d) {
         // The split is at the colon and the space after it is dropped, while the space inside
         // `one two` stays. Headers are a vector of pairs, so their order on the command line is
         // part of the expectation.
         return d.headers ==
                    std::vector<std::pair<std::string, std::string>>{{"X-A", "one two"},
                                                                     {"Accept-Language", "eo"}} &&
                d.proxy == "socks5://127.0.0.1:1080" && d.cookies_file == "in.txt" &&
                d.cookie_jar == "out.txt";
       }},
      {{"--dump", "--header=X-A: one\r\nX-B: two", "a"},
       "velliper: --header needs 'Name: value', a name of letters, digits and "
       "!#$%&'*+-.^_`|~ and a value in UTF-8 without control characters; see 'velliper --help'",
       {}},
      {{"--dump", "--header=No colon", "a"},
       "velliper: --header needs 'Name: value', a name of letters, digits and "
       "!#$%&'*+-.^_`|~ and a value in UTF-8 without control characters; see 'velliper --help'",
       {}},
      {{"--dump", "--header=Bad name: x", "a"},
       "velliper: --header needs 'Name: value', a name of letters, digits and "
       "!#$%&'*+-.^_`|~ and a value in UTF-8 without control characters; see 'velliper --help'",
       {}},
      {{"--dump", "--proxy=ftp://h:21", "a"},
       "velliper: --proxy needs an address of http, https, socks, socks4, socks4a or socks5, as "
       "socks5://host:port; see 'velliper --help'",
       {}},
      {{"--dump", "--proxy=http://", "a"},
       "velliper: --proxy needs an address of http, https, socks, socks4, socks4a or socks5, as "
       "socks5://host:port; see 'velliper --help'",
       {}},
      {{"--dump", "--cookies=", "a"},
       "velliper: --cookies needs a file; see 'velliper --help'",
       {}},
      {{"--dump", "--wait-for=p\xFF", "a"},
       "velliper: --wait-for needs a selector in UTF-8; see 'velliper --help'",
       {}},
      // An overlong form and a surrogate are no UTF-8 either.
      {{"--dump", "--wait-for=\xC0\xAF", "a"},
       "velliper: --wait-for needs a selector in UTF-8; see 'velliper --help'",
       {}},
      {{"--dump", "--wait-for=\xED\xA0\x80", "a"},
       "velliper: --wait-for needs a selector in UTF-8; see 'velliper --help'",
       {}},
      {{"--dump", "--urls="},
       "velliper: --urls needs a file, or - for standard input; see 'velliper --help'",
       {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // back() needs at least one argument, and each row has `--dump`. The first argument is the
    // same in all rows and would not tell which one failed.
    const std::string shown = c.arguments.back();
    EXPECT_EQ(line.error, c.error) << shown;
    if (!c.error.empty()) {
      EXPECT_EQ(line.action, Action::kUsageError) << shown;
      continue;
    }
    EXPECT_EQ(line.action, Action::kDump) << shown;
    EXPECT_TRUE(c.check(line.dump)) << shown;
  }
}

// Slurm ids need not start at 0 or be consecutive, so the index is (id - min) / step: id 12 with
// min 4 and step 4 gives (12 - 4) / 4 = 2, of 5. With just id 3 and count 16 the index is 3, as if
// min were 0 and step 1. An AWS Batch index of 4 in an array of 4 is refused, since valid indexes
// end at 3. The Kubernetes variable brings no count, so --shards must supply it: 7 with --shards=8
// is shard 7 of 8.
TEST(CommandLine, TakesTheShardFromTheJobRunner) {
  using Environment = std::map<std::string, std::string>;
  const std::string help = "; see 'velliper --help'";
  struct Case {
    std::vector<std::string> options;
    Environment environment;
    int index;  // -1: the error
    int count;
    std::string error;
  } cases[] = {
      {{"--shard=auto"},
       {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "16"}},
       3,
       16,
       ""},
      {{"--shard", "auto"},
       {{"SLURM_ARRAY_TASK_ID", "12"},
        {"SLURM_ARRAY_TASK_MIN", "4"},
        {"SLURM_ARRAY_TASK_STEP", "4"},
        {"SLURM_ARRAY_TASK_COUNT", "5"}},
       2,
       5,
       ""},
      {{"--shard=auto"},
       {{"AWS_BATCH_JOB_ARRAY_INDEX", "0"}, {"AWS_BATCH_JOB_ARRAY_SIZE", "4"}},
       0,
       4,
       ""},
      {{"--shard=auto", "--shards=8"}, {{"JOB_COMPLETION_INDEX", "7"}}, 7, 8, ""},
      {{"--shard=auto"},
       {{"JOB_COMPLETION_INDEX", "7"}},
       -1,
       0,
       "velliper: --shard=auto: a Kubernetes Indexed Job needs --shards=N" + help},
      {{"--shard=auto"},
       {},
       -1,
       0,
       "velliper: --shard=auto: none of SLURM_ARRAY_TASK_ID, AWS_BATCH_JOB_ARRAY_INDEX, "
       "JOB_COMPLETION_INDEX is set" +
           help},
      {{"--shard=auto"},
       {{"SLURM_ARRAY_TASK_ID", "3"}},
       -1,
       0,
       "velliper: --shard=auto: SLURM_ARRAY_TASK_ID, _MIN, _STEP and _COUNT give no task of the "
       "array" +
           help},
      {{"--shard=auto"},
       {{"AWS_BATCH_JOB_ARRAY_INDEX", "4"}, {"AWS_BATCH_JOB_ARRAY_SIZE", "4"}},
       -1,
       0,
       "velliper: --shard=auto: task 4 is not one of 4" + help},
      {{"--shard=auto", "--shards=3"},
       {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       -1,
       0,
       "velliper: --shard=auto: --shards=3 is not the runner's 4" + help},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--dump", "a"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // Not const, because ResolveAutoShard writes the index and count into line.dump.
    CommandLine line = ParseCommandLine(arguments);
    // The error rows must parse too: the messages they expect come from the next call, which is
    // given the environment. ASSERT leaves the whole test, so no later row runs after a failed
    // parse.
    ASSERT_EQ(line.action, Action::kDump) << line.error;
    // The lookup is a parameter, so each row supplies its own variables without touching the
    // environment of the process.
    const std::optional<std::string> error =
        ResolveAutoShard(line.dump, [&](const char* name) -> const char* {
          auto found = c.environment.find(name);
          // The pointer leads into the row's map, which outlives the call and is not changed
          // during it. Null stands for an unset variable, as with getenv.
          return found != c.environment.end() ? found->second.c_str() : nullptr;
        });
    EXPECT_EQ(error.value_or(""), c.error);
    if (c.index >= 0) {
      EXPECT_EQ(line.dump.shard_index, c.index) << c.error;
      EXPECT_EQ(line.dump.shard_count, c.count) << c.error;
    }
  }
  EXPECT_EQ(ParseCommandLine({"--dump", "--shards=2", "a"}).error,
            "velliper: --shards belongs to --shard=auto" + help);
}

// Searches by substring: the README must hold the whole help text as one unbroken run of lines, so
// a change to an option's help has to be copied there. The failure message prints the block ready
// to paste.
TEST(CommandLine, TheReadmeListsTheOptionsAsHelpDoes) {
  std::ifstream file(VELLIPER_README);
  ASSERT_TRUE(file) << VELLIPER_README;
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string readme((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  // The README's copy is a code block: each line indented by four.
  std::string block;
  std::istringstream lines(OptionsHelp());
  // getline drops the line end, so it is added back. A blank line in the help becomes four spaces
  // and a line end, and the README must have those spaces too.
  for (std::string line; std::getline(lines, line);) block += "    " + line + "\n";
  EXPECT_NE(readme.find(block), std::string::npos)
      << "the README's list of options is not --help's; it is:\n"
      << block;
}

}  // namespace
}  // namespace velliper
