#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/views.h"

namespace velliper {

// What --dump was asked for: the pages, the views, where they go, and how
// each page is read.
struct DumpOptions {
  std::vector<std::string> addresses;    // as typed on the command line
  std::optional<std::string> urls_file;  // --urls: a file of addresses, "-" for standard input
  std::vector<TExtractionView> views = {evSource, evHTML, evHTMLNoScripts, evText};
  std::optional<std::string> out_dir;  // --out: a folder per page, and an index
  int timeout_seconds = 30;
  int settle_ms = 0;         // after the load, before the read
  bool settle_idle = false;  // --settle=idle: settle_ms is the quiet time of the network
  bool scroll = false;       // --scroll: to the end of the page before it settles
  std::string wait_for;      // a CSS selector to wait for; empty for none
  bool javascript = true;    // whether the page's scripts run
  bool frames = false;       // --frames: the element views take in shadow roots and frames
  bool format = false;       // --format: the markup views laid out for reading
  std::optional<std::string> charset;     // --charset: the source view's set, not the page's
  std::optional<std::string> user_agent;  // in place of the engine's own
  std::vector<std::pair<std::string, std::string>> headers;  // --header, of the pages' requests
  std::optional<std::string> cookies_file;  // --cookies: a cookies.txt to begin with
  std::optional<std::string> cookie_jar;    // --cookie-jar: where the cookies go at the end
  std::optional<std::string> proxy;         // --proxy: the address of a proxy for every request
  std::optional<std::string> warc;          // --warc: a WARC file the responses and views go to
  int jobs = 0;                             // pages at once; 0 for the machine's default
  int renew = 50;                           // pages a web view reads before a new one takes over
  int retries = 0;      // more loads of a page after a network error, 429 or 503
  int per_host = 0;     // pages of one host at once; 0 for no limit
  int delay_ms = 0;     // between two starts of one host's pages
  bool robots = false;  // obey each host's robots.txt
  int shard_index = 0;  // --shard I/N: the addresses numbered I modulo N
  int shard_count = 1;
  bool shard_auto = false;  // --shard=auto: I and N from the job runner's environment
  int shards = 0;           // --shards=N, the count where the runner gives none
  bool quiet = false;       // no progress on standard error
  bool crlf = false;        // the bytes the window's Save writes, instead of LF line ends

  // One address and one view, and no folder: that view's text alone goes to
  // standard output, not a record.
  bool TextAlone() const {
    return addresses.size() == 1 && !urls_file && views.size() == 1 && !out_dir;
  }
};

// What the program was asked for on its command line.
struct CommandLine {
  enum class Action { kRun, kDump, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::optional<std::string> address;  // to open instead of the start page, as typed
  std::string error;                   // for a usage error: one line, naming what was wrong
  DumpOptions dump;
};

// Reads the arguments after the program's name: --help, --version, --dump
// and its options, and the addresses (at most one without --dump); "--" ends
// the options. An option's value follows it, or "=".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// --shard=auto: the shard's index and count from the job runner that started
// the run, through `environment` (getenv): a Slurm array, an AWS Batch array
// job, or a Kubernetes Indexed Job with --shards. The usage error where none
// of them gives both.
std::optional<std::string> ResolveAutoShard(
    DumpOptions& dump, const std::function<const char*(const char*)>& environment);

// The view of a name of --views: source, html, noscripts, text; and back.
std::optional<TExtractionView> ViewNamed(const std::string& name);
const char* ViewName(TExtractionView view);
// The text --help and --version print, and the list of options in it.
std::string HelpText();
std::string OptionsHelp();
std::string VersionText(const std::string& version);

}  // namespace velliper
