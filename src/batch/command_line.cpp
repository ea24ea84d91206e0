/*
 * Turns the program's arguments into a CommandLine and writes its help and version texts.
 * ParseCommandLine goes through the arguments once, sets addresses aside, and looks up an option's
 * row in kOptions, whose setter checks the value and stores it in the result's DumpOptions. A
 * setter answers with a text when the value is wrong, and the parse ends there with a usage error.
 * Rules between options wait until after the loop, since options may come in any order.
 * OptionsHelp prints the same table. With --shard=auto the parse leaves a flag, and
 * ResolveAutoShard must run afterwards to put the runner's index and count in its place.
 */
#include "batch/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "core/identity.h"
#include "extract/character_set.h"

namespace velliper {
namespace {

// Indexed by TExtractionView, so the order here must follow the enum from evSource to evChanges. A
// view added to the enum needs its name at the same place, or ViewNamed and ViewName go wrong.
constexpr const char* kViewNames[] = {"source", "html",  "noscripts", "text",
                                      "dom",    "links", "changes"};

// The message carries no line break at its end. With `what` as "an empty address" it reads as the
// program's name, a colon, that text, and the hint to --help.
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

// A whole decimal number from `low` to `high`, or nothing.
std::optional<int> NumberIn(const std::string& text, int low, int high) {
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused.
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The end must be the text's own end, which refuses "12x", where reading stops at the x. A
  // number too large for an int comes back as an error rather than a wrapped value, and "-5" is
  // read but falls below a `low` of 0.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || number < low ||
      number > high) {
    return std::nullopt;
  }
  return number;
}

// The views of a comma-separated list, each once; or the usage error.
std::optional<std::string> ReadViews(const std::string& list, std::vector<TExtractionView>& views) {
  // A list replaces what was there, be it the default views or those of an earlier --views. After
  // an error `views` may hold the names read so far, so the caller must drop it.
  views.clear();
  std::size_t begin = 0;
  // The bound is inclusive so that an empty last name is seen: for "text," begin becomes 5, the
  // size, and the name there is empty and refused. For "text" begin becomes 5 against a size of 4
  // and the loop ends. An empty list is refused the same way.
  while (begin <= list.size()) {
    std::size_t end = std::min(list.find(',', begin), list.size());
    const std::string name = list.substr(begin, end - begin);
    std::optional<TExtractionView> view = ViewNamed(name);
    if (!view) {
      return "no view is called '" + name +
             "' (source, html, noscripts, text, dom, links, changes)";
    }
    if (std::find(views.begin(), views.end(), *view) != views.end()) {
      return "--views names '" + name + "' twice";
    }
    views.push_back(*view);
    begin = end + 1;
  }
  return std::nullopt;
}

// Whether `text` is UTF-8: shortest forms, no surrogates, up to U+10FFFF.
bool IsUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) continue;
    int more = 0;
    // Four leads narrow these bounds: after e0 a byte below a0, and after f0 one below 90, would
    // spell a character that has a shorter form; after ed a byte above 9f would be a surrogate;
    // after f4 one above 8f would pass U+10FFFF.
    unsigned char low = 0x80, high = 0xbf;  // bounds of the byte after the lead
    if (lead >= 0xc2 && lead <= 0xdf) {
      more = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      more = 2;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      more = 3;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      // Comes here for 80 to bf, which cannot begin a character, for c0 and c1, which could only
      // spell ASCII at length, and for f5 and above.
      return false;
    }
    // The length is tested first, so that a character cut off at the end of the text never has its
    // missing bytes read. For c3 a9, `more` is 1 and a9 lies within 80 to bf, so the loop below
    // has nothing left to check.
    if (end - p < more || *p < low || *p > high) return false;
    for (int i = 1; i < more; ++i) {
      if (p[i] < 0x80 || p[i] > 0xbf) return false;
    }
    p += more;
  }
  return true;
}

// A text that may stand in a header of a request: a line break would end it.
bool IsHeaderText(const std::string& text) {
  // The bytes are taken as unsigned: where char is signed, the bytes of a character outside ASCII
  // would be negative, count as below 0x20 and be refused. A tab is let through, and an empty text
  // passes.
  const bool controls = std::any_of(text.begin(), text.end(), [](unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
  });
  return !controls && IsUtf8(text);
}

// A header's name: one or more of HTTP's token characters.
bool IsToken(const std::string& name) {
  static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  // The unsigned parameter matters here too, as std::isalnum is undefined for a negative value
  // other than EOF.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

using Value = std::optional<std::string>;
// What an option's setter says: nothing, or what is wrong with its value.
using Wrong = std::optional<std::string>;

// Here and in SetText `what` is the complete error message, given back for a missing value as well
// as for a bad one. The field keeps its earlier value on an error.
Wrong SetNumber(int& field, const Value& value, int low, int high, const std::string& what) {
  std::optional<int> read = value ? NumberIn(*value, low, high) : std::nullopt;
  if (!read) return what;
  field = *read;
  return std::nullopt;
}

// An empty value counts as none, so "--out=" is refused just as a final "--out" is.
Wrong SetText(std::optional<std::string>& field, const Value& value, const std::string& what) {
  if (!value || value->empty()) return what;
  field = value;
  return std::nullopt;
}

// A switch: the option alone sets `field`.
template <bool DumpOptions::*field>
Wrong SetSwitch(DumpOptions& dump, const Value&) {
  // The member is a template argument, not a captured one, so that each switch gets a plain
  // function whose address fits Option::set.
  dump.*field = true;
  return std::nullopt;
}

Wrong SetSettle(DumpOptions& dump, const Value& value) {
  const std::string what = "--settle needs a number of milliseconds from 0 to 600000, or idle[:MS]";
  if (!value) return what;
  // Set in both directions, so that a later --settle=200 also undoes the idle of an earlier
  // --settle=idle.
  dump.settle_idle = value->starts_with("idle");
  if (dump.settle_idle && *value == "idle") {
    dump.settle_ms = 500;
    return std::nullopt;
  }
  // "idle:800" leaves "800" to be read. For a value such as "idle500" the "x" stands in as
  // something NumberIn is sure to refuse, so it ends in the same error; "idle:" leaves an empty
  // text, refused as well.
  const std::string ms =
      dump.settle_idle ? (value->starts_with("idle:") ? value->substr(5) : "x") : *value;
  return SetNumber(dump.settle_ms, ms, 0, 600000, what);
}

Wrong SetHeader(DumpOptions& dump, const Value& value) {
  // The first colon divides name from value, so later ones stay in the value: "X-Time: 10:30"
  // gives X-Time and 10:30. Without a colon the name is empty, which IsToken refuses below, so a
  // missing value needs no test of its own.
  const std::size_t colon = value ? value->find(':') : std::string::npos;
  std::string field = colon != std::string::npos ? value->substr(0, colon) : "";
  std::string text = colon != std::string::npos ? value->substr(colon + 1) : "";
  // A value of blanks alone finds no other character, and the erase then takes all of it. A header
  // with an empty value is accepted.
  text.erase(0, text.find_first_not_of(" \t"));
  if (!IsToken(field) || !IsHeaderText(text)) {
    return "--header needs 'Name: value', a name of letters, digits and !#$%&'*+-.^_`|~ "
           "and a value in UTF-8 without control characters";
  }
  // Headers are added, not replaced, and keep the order of the command line, repeated names
  // included.
  dump.headers.emplace_back(std::move(field), std::move(text));
  return std::nullopt;
}

Wrong SetProxy(DumpOptions& dump, const Value& value) {
  const std::size_t end = value ? value->find("://") : std::string::npos;
  static constexpr const char* kSchemes[] = {"http",   "https",   "socks",
                                             "socks4", "socks4a", "socks5"};
  const std::string scheme = end != std::string::npos ? value->substr(0, end) : "";
  const bool known = std::any_of(std::begin(kSchemes), std::end(kSchemes),
                                 [&](const char* name) { return scheme == name; });
  // `known` must be tested first: it is false when there is no value, and the tests after it read
  // the value. A size of end + 3 means nothing follows the "://". Schemes are compared exactly, so
  // capitals are refused.
  if (!known || value->size() == end + 3 || !IsHeaderText(*value) ||
      value->find(' ') != std::string::npos) {
    return "--proxy needs an address of http, https, socks, socks4, socks4a or socks5, "
           "as socks5://host:port";
  }
  dump.proxy = value;
  return std::nullopt;
}

Wrong SetShard(DumpOptions& dump, const Value& value) {
  // Comparing the optional itself is fine without a value: an empty one equals no text.
  if (value == "auto") {
    dump.shard_auto = true;
    return std::nullopt;
  }
  const std::size_t slash = value ? value->find('/') : std::string::npos;
  // The count is read before the index because it sets the index's upper bound: "3/8" gives a
  // count of 8 and an index from 0 to 7, while "8/8" fails. If the slash or the count is missing,
  // the index is not read and the one test below catches it.
  std::optional<int> count =
      slash != std::string::npos ? NumberIn(value->substr(slash + 1), 1, 1 << 30) : std::nullopt;
  std::optional<int> index =
      count ? NumberIn(value->substr(0, slash), 0, *count - 1) : std::nullopt;
  if (!index) return "--shard needs I/N, with I from 0 to N-1";
  dump.shard_index = *index;
  dump.shard_count = *count;
  return std::nullopt;
}

// An option of the command line, as --help lists it and as it is read. A
// row without a setter is a second line of help for the option above, or an
// option read before the table (--dump, --help, --version).
struct Option {
  const char* name;    // --name
  const char* letter;  // -x, or empty
  // Also steers the parser: with a name here the option takes a value, and with null an "=" after
  // the option makes it unknown.
  const char* value;   // the name of its value in the help; null for a switch
  const char* help;
  // A plain function pointer, so a lambda in the table can capture nothing; all it knows comes
  // through its two arguments. It gets an empty `value` when the command line ended before one.
  Wrong (*set)(DumpOptions& dump, const Value& value);
};

// The shared end of the messages of --per-host and --jobs; both setters pass the same limits, 1
// and 256, which must agree with it.
constexpr const char* kPages = "a number of pages at once from 1 to 256";

// The order of the rows is the order of the help. An option with two forms has two rows of one
// name, and the row with the setter must handle both, as SetSettle and SetShard do. The limits in
// a message are written out by hand, so a changed range needs a changed text.
const Option kOptions[] = {
    {"--dump", "", nullptr, "read pages instead of opening the window", nullptr},
    {"--urls", "", "FILE",
     "the addresses, one per line (- for standard input); blank lines and lines beginning "
     "with # are skipped; a line may be a JSON object with \"url\" and \"id\"; or a sitemap or "
     "sitemap index; FILE may be an http or https address, and gzip'd",
     [](DumpOptions& d, const Value& v) {
       return SetText(d.urls_file, v, "--urls needs a file, or - for standard input");
     }},
    {"--views", "", "LIST",
     "the views to read, of source, html, noscripts, text, dom (the document with its "
     "doctype, as browsers' --dump-dom gives it) and links (a JSON array of the document's "
     "links, each with its element, attribute, resolved url and text) and changes (what the "
     "scripts changed: a unified diff from the document as parsed to the live one, an "
     "element a line) (default: the first four)",
     [](DumpOptions& d, const Value& v) -> Wrong {
       if (!v) return "--views needs a list of source, html, noscripts, text, dom, links, changes";
       return ReadViews(*v, d.views);
     }},
    {"--out", "", "DIR",
     "a folder per page in DIR (named by its id, or a hash of its address) with its views "
     "under the window's file names, and DIR/index.jsonl with the records; pages already "
     "read in DIR are skipped, and those that failed are read again",
     [](DumpOptions& d, const Value& v) { return SetText(d.out_dir, v, "--out needs a folder"); }},
    {"--warc", "", "FILE",
     "add to FILE, a WARC (gzip'd record by record), each page's response, its views and "
     "its record",
     [](DumpOptions& d, const Value& v) { return SetText(d.warc, v, "--warc needs a file"); }},
    {"--frames", "", nullptr,
     "the html, noscripts and text views of the page as it is built: every shadow root as a "
     "<template shadowrootmode> at the start of its host, every frame's document inside its "
     "frame element after a comment <!--frame ADDRESS-->, and in the text each one's text in "
     "its place",
     SetSwitch<&DumpOptions::frames>},
    {"--format", "", nullptr,
     "the markup views (source, html, noscripts, dom) laid out for reading: a tag, comment "
     "or text a line, indented by the elements it is in; texts and the contents of pre, "
     "textarea, script and style as they are",
     SetSwitch<&DumpOptions::format>},
    {"--charset", "", "SET",
     "decode the source view from SET instead of the page's own character set (a name of "
     "the Encoding Standard: UTF-8, windows-1252, Shift_JIS, ...); the record's charset stays "
     "the page's",
     [](DumpOptions& d, const Value& v) -> Wrong {
       if (!v) return "--charset needs a character set";
       const std::string set = SourceCharacterSetNamed(*v);
       if (set.empty()) return "no character set is called '" + *v + "'";
       // Stores the name the lookup gave back, not the one typed.
       d.charset = set;
       return std::nullopt;
     }},
    {"--crlf", "", nullptr,
     "the bytes the window's Save writes: CR LF line ends, a source in its page's character "
     "set (default: LF; texts in records are always UTF-8)",
     SetSwitch<&DumpOptions::crlf>},
    {"--timeout", "", "SECONDS", "the most a page may take (default 30)",
     [](DumpOptions& d, const Value& v) {
       return SetNumber(d.timeout_seconds, v, 1, 24 * 3600,
                        "--timeout needs a number of seconds from 1 to 86400");
     }},
    {"--settle", "", "MS", "wait this long after the load before reading", SetSettle},
    {"--settle", "", "idle[:MS]",
     "read once no request has begun or ended for MS (500), streams and WebSockets not "
     "counted",
     nullptr},
    {"--scroll", "", nullptr,
     "scroll to the end of the page, in steps, until it grows no more (at most 10 s), before "
     "it settles",
     SetSwitch<&DumpOptions::scroll>},
    {"--wait-for", "", "SELECTOR",
     "read once an element matches SELECTOR (at the timeout, the page as it is then, with "
     "the error)",
     [](DumpOptions& d, const Value& v) -> Wrong {
       if (!v || v->empty()) return "--wait-for needs a selector";
       if (!IsUtf8(*v)) return "--wait-for needs a selector in UTF-8";
       d.wait_for = *v;
       return std::nullopt;
     }},
    {"--javascript", "", "on|off", "whether the pages' scripts run (default on)",
     [](DumpOptions& d, const Value& v) -> Wrong {
       // A missing value is unequal to both words, so this test refuses it as well.
       if (v != "on" && v != "off") return "--javascript takes on or off";
       d.javascript = v == "on";
       return std::nullopt;
     }},
    {"--user-agent", "", "TEXT", "the user agent, to which Velliper's own token is added",
     [](DumpOptions& d, const Value& v) -> Wrong {
       if (!v) return "--user-agent needs a text";
       // Unlike the options read by SetText, an empty text is accepted here.
       if (!IsHeaderText(*v))
         return "--user-agent needs a text in UTF-8 without control characters";
       d.user_agent = v;
       return std::nullopt;
     }},
    {"--header", "", "'NAME: VALUE'", "a header of each page's own request (again for more)",
     SetHeader},
    {"--cookies", "", "FILE", "the cookies to begin with, a cookies.txt as curl and wget write it",
     [](DumpOptions& d, const Value& v) {
       return SetText(d.cookies_file, v, "--cookies needs a file");
     }},
    {"--cookie-jar", "", "FILE", "the cookies at the end, written there in that form",
     [](DumpOptions& d, const Value& v) {
       return SetText(d.cookie_jar, v, "--cookie-jar needs a file");
     }},
    {"--proxy", "", "URL",
     "every request through this proxy (http://, https://, socks://, socks4://, socks4a://, "
     "socks5://)",
     SetProxy},
    {"--per-host", "", "N", "at most N pages of one host at once (default: no limit)",
     [](DumpOptions& d, const Value& v) {
       return SetNumber(d.per_host, v, 1, 256, std::string("--per-host needs ") + kPages);
     }},
    {"--delay", "", "MS",
     "a pause of MS after each start and end of a host's pages before its next one, across "
     "all jobs",
     [](DumpOptions& d, const Value& v) {
       return SetNumber(d.delay_ms, v, 0, 3600000,
                        "--delay needs a number of milliseconds from 0 to 3600000");
     }},
    {"--robots", "", nullptr,
     "obey each host's robots.txt (Disallow, Allow and Crawl-delay for Velliper); a page it "
     "disallows is recorded as robots",
     SetSwitch<&DumpOptions::robots>},
    {"--jobs", "-j", "N",
     "pages read at once (default: one per CPU this process may use, at most 8, and at most "
     "one per GB of the memory it may use)",
     [](DumpOptions& d, const Value& v) {
       return SetNumber(d.jobs, v, 1, 256, std::string("--jobs needs ") + kPages);
     }},
    {"--retries", "", "N",
     "load a page again, up to N times, after a network error or an HTTP status 429 or 503, "
     "after its Retry-After or a back-off of 1 s, 2 s, 4 s, ...",
     [](DumpOptions& d, const Value& v) {
       return SetNumber(d.retries, v, 0, 100, "--retries needs a number of retries from 0 to 100");
     }},
    {"--renew", "", "N",
     "pages a web view reads before a new one, with a new page process, takes over "
     "(default 50)",
     [](DumpOptions& d, const Value& v) {
       return SetNumber(d.renew, v, 1, 1000000,
                        "--renew needs a number of pages from 1 to 1000000");
     }},
    {"--shard", "", "I/N",
     "only the addresses numbered I modulo N, counting the addresses of the list from 0", SetShard},
    {"--shard", "", "auto",
     "I and N from a Slurm array, an AWS Batch array job, or a Kubernetes Indexed Job (with "
     "--shards=N)",
     nullptr},
    {"--shards", "", "N", "the count of shards of --shard=auto where the runner gives none",
     [](DumpOptions& d, const Value& v) {
       // At least 1, because the checks further down take 0 to mean that --shards was not given.
       return SetNumber(d.shards, v, 1, 1 << 30, "--shards needs a number of shards from 1");
     }},
    {"--quiet", "-q", nullptr, "no progress line on standard error",
     SetSwitch<&DumpOptions::quiet>},
    {"--help", "-h", nullptr, "show this help and exit", nullptr},
    {"--version", "", nullptr, "show the version and exit", nullptr},
};

// The row that reads the option `name` (--name or -x), or none.
const Option* OptionNamed(const std::string& name) {
  for (const Option& option : kOptions) {
    // Rows without a setter are passed over, which brings "--settle" to its first row and leaves
    // "--help=x" an unknown option. An empty letter cannot match, since the parser's names begin
    // with a dash.
    if (option.set != nullptr && (name == option.name || name == option.letter)) return &option;
  }
  return nullptr;
}

}  // namespace

std::optional<TExtractionView> ViewNamed(const std::string& name) {
  // Counts through the enum, so its values must be consecutive. The match is exact, capitals
  // included.
  for (int view = evSource; view <= evChanges; ++view) {
    if (name == kViewNames[view]) return static_cast<TExtractionView>(view);
  }
  return std::nullopt;
}

const char* ViewName(TExtractionView view) {
  // The index is not checked: `view` must be one of the enum's views. The text is a literal, so
  // the caller may keep the pointer.
  return kViewNames[view];
}

// The first thing that settles the outcome ends the parse: an unknown option before --help gives
// the usage error, while one after --help is never looked at.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  DumpOptions& dump = line.dump;
  bool options = true;
  bool dumping = false;
  std::vector<std::string> addresses;
  // Options of --dump that were given, for the error when --dump is not.
  std::optional<std::string> dump_option;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short for an option and counts as an address. An empty argument also comes
    // in here, to be refused on the next line, and after "--" even a text with a dash is an
    // address.
    if (!options || argument.size() < 2 || argument[0] != '-') {
      if (argument.empty()) return UsageError("an empty address");
      addresses.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options = false;
      continue;
    }
    if (argument == "--help" || argument == "-h") return Only(CommandLine::Action::kHelp);
    if (argument == "--version") return Only(CommandLine::Action::kVersion);
    if (argument == "--dump") {
      dumping = true;
      continue;
    }
    // Without an "=" the whole argument is the name. "-j=4" is thus read as -j with 4, but "-j4"
    // is looked up as it stands and is unknown.
    const std::string name = argument.substr(0, argument.find('='));
    const Option* option = OptionNamed(name);
    if (option == nullptr || (option->value == nullptr && name != argument)) {
      return UsageError("unknown option '" + argument + "'");
    }
    // An option's value: --name VALUE or --name=VALUE.
    Value value;
    // The argument is longer than the name just when it holds an "=". "--out=" therefore passes on
    // an empty value, not a missing one, and the setter decides about it.
    if (option->value != nullptr && argument.size() > name.size()) {
      value = argument.substr(name.size() + 1);
    } else if (option->value != nullptr && i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--out --dump" names a folder
      // "--dump" and turns no dumping on. Moving `i` keeps it from being read again. At the end of
      // the arguments the value stays empty for the setter to report.
      value = arguments[++i];
    }
    if (Wrong wrong = option->set(dump, value)) return UsageError(*wrong);
    dump_option = name;
  }
  // Decided after the loop, since --dump may stand behind the options that need it. Of several
  // such options the error names the last one given.
  if (!dumping) {
    if (dump_option) return UsageError(*dump_option + " belongs to --dump");
    if (addresses.size() > 1)
      return UsageError("one address at most, not also '" + addresses[1] + "'");
    if (!addresses.empty()) line.address = addresses.front();
    return line;
  }
  if (addresses.empty() && !dump.urls_file) return UsageError("--dump needs an address, or --urls");
  if (!addresses.empty() && dump.urls_file) {
    return UsageError("--dump takes addresses or --urls, not both");
  }
  // Has to wait for the end too: --shards=4 may come before --shard=auto.
  if (dump.shards > 0 && !dump.shard_auto) return UsageError("--shards belongs to --shard=auto");
  dump.addresses = std::move(addresses);
  line.action = CommandLine::Action::kDump;
  return line;
}

// Returns the error, or nothing on success and when there is nothing to do. `environment` answers
// null for a variable that is not set. `dump` is changed at the very end, so a failure leaves it
// as it was.
std::optional<std::string> ResolveAutoShard(
    DumpOptions& dump, const std::function<const char*(const char*)>& environment) {
  if (!dump.shard_auto) return std::nullopt;
  // Empty both for a variable not set and for one that is no number from 0 to 2^30; where the
  // difference matters, the branches below ask `environment` themselves.
  auto number = [&](const char* name) -> std::optional<long> {
    const char* text = environment(name);
    if (text == nullptr) return std::nullopt;
    std::optional<int> read = NumberIn(text, 0, 1 << 30);
    return read ? std::optional<long>(*read) : std::nullopt;
  };
  auto fail = [](const std::string& what) {
    return std::string(kProgramName) + ": --shard=auto: " + what + "; see '" + kProgramName +
           " --help'";
  };
  std::optional<long> index, count;
  // The runner is chosen by whether its variable is set, not by whether it can be read, so a
  // broken value gives that runner's error instead of a try at the next one. Slurm comes first,
  // then AWS Batch, then Kubernetes.
  if (environment("SLURM_ARRAY_TASK_ID") != nullptr) {
    // An array may start above 0 and step: --array=4-20:4.
    const std::optional<long> id = number("SLURM_ARRAY_TASK_ID");
    const long first = number("SLURM_ARRAY_TASK_MIN").value_or(0);
    // At least 1, also for a step given as 0, as the remainder and the division below need a
    // divisor.
    const long step = std::max(1L, number("SLURM_ARRAY_TASK_STEP").value_or(1));
    count = number("SLURM_ARRAY_TASK_COUNT");
    if (!id || !count || *id < first || (*id - first) % step != 0) {
      return fail("SLURM_ARRAY_TASK_ID, _MIN, _STEP and _COUNT give no task of the array");
    }
    // The array 4-20:4 has the five tasks 4, 8, 12, 16 and 20; task 12 gives (12 - 4) / 4 = 2, the
    // third shard counted from 0. An id of 10 leaves a remainder of 2 and was refused above.
    index = (*id - first) / step;
  } else if (environment("AWS_BATCH_JOB_ARRAY_INDEX") != nullptr) {
    index = number("AWS_BATCH_JOB_ARRAY_INDEX");
    count = number("AWS_BATCH_JOB_ARRAY_SIZE");
    if (!index || !count) {
      return fail("AWS_BATCH_JOB_ARRAY_INDEX and AWS_BATCH_JOB_ARRAY_SIZE give no task");
    }
  } else if (environment("JOB_COMPLETION_INDEX") != nullptr) {
    index = number("JOB_COMPLETION_INDEX");
    // This branch has no count from a variable, so --shards supplies it, and the comparison with
    // the runner's count below then holds by itself.
    if (dump.shards == 0) return fail("a Kubernetes Indexed Job needs --shards=N");
    count = dump.shards;
    if (!index) return fail("JOB_COMPLETION_INDEX is no number");
  } else {
    return fail(
        "none of SLURM_ARRAY_TASK_ID, AWS_BATCH_JOB_ARRAY_INDEX, JOB_COMPLETION_INDEX is set");
  }
  if (dump.shards > 0 && *count != dump.shards) {
    return fail("--shards=" + std::to_string(dump.shards) + " is not the runner's " +
                std::to_string(*count));
  }
  // The index cannot be negative here: the variables are read from 0 up, and a Slurm id below the
  // first was refused. What remains is a count of 0 or an index past the end, as 5 of 5.
  if (*count < 1 || *index >= *count) {
    return fail("task " + std::to_string(*index) + " is not one of " + std::to_string(*count));
  }
  // Both fit an int, since no number read goes beyond 2^30 and the Slurm index can only be smaller
  // than its id.
  dump.shard_index = static_cast<int>(*index);
  dump.shard_count = static_cast<int>(*count);
  return std::nullopt;
}

std::string OptionsHelp() {
  // The column where the help texts begin, and the longest line before a wrap.
  constexpr std::size_t kColumn = 23, kWidth = 79;
  std::string text;
  for (const Option& option : kOptions) {
    // An option without a letter gets four blanks, the width of "-j, ", so that the long names
    // line up.
    std::string line = std::string("  ") +
                       (*option.letter ? std::string(option.letter) + ", " : "    ") + option.name +
                       (option.value ? std::string("=") + option.value : "");
    // Names keep at least two blanks before their help. "--out=DIR" ends at 15 and gets 8 more to
    // reach column 23; "--user-agent=TEXT" ends at 23 already, so its help starts two further on.
    line += line.size() + 2 <= kColumn ? std::string(kColumn - line.size(), ' ') : "  ";
    // The help's words, as many to a line as it holds.
    std::string_view words = option.help;
    bool first = true;
    while (!words.empty()) {
      const std::size_t end = std::min(words.find(' '), words.size());
      const std::string_view word = words.substr(0, end);
      // The first word of a line is placed even if it is too long; wrapping before it would give
      // empty lines without end. The added 1 is the blank that would go before the word.
      if (!first && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line = std::string(kColumn, ' ');
        first = true;
      }
      if (!first) line += ' ';
      line += word;
      first = false;
      // After the last word `end` is the size itself, and end + 1 would reach past the view, which
      // remove_prefix does not allow.
      words.remove_prefix(std::min(end + 1, words.size()));
    }
    text += line + "\n";
  }
  return text;
}

// The text around the options is wrapped by hand, while the options come from the table. It
// repeats facts kept elsewhere, such as the record's fields, the error kinds and the exit
// statuses, so a change to those has to be made here too.
std::string HelpText() {
  const std::string name = kProgramName;
  return "Usage: " + name + " [ADDRESS]\n" + "  or:  " + name + " --dump [OPTION]... ADDRESS...\n" +
         "  or:  " + name + " --dump [OPTION]... --urls FILE\n" +
         "Browse web pages and read each one's source, its live HTML, that HTML\n"
         "without its scripts, and its text.\n"
         "\n"
         "ADDRESS is opened instead of the start page: a web address, a file, or a\n"
         "name completed as the address box completes it (example becomes\n"
         "http://www.example.com).\n"
         "\n"
         "With --dump the window is never opened: each page is loaded, its scripts\n"
         "run, and its views are read. One ADDRESS and one view: that view's text goes\n"
         "to standard output. Otherwise one JSON object per page goes there, one per\n"
         "line, in the order of the addresses: id, url, final_url, status, mime_type,\n"
         "charset, views, error, load_ms, total_ms, attempts. With no display, --dump\n"
         "runs on a virtual one of its own (Xvfb).\n"
         "\n" +
         OptionsHelp() +
         "\n"
         "The error of a record is null, or an object of a kind and a message; the\n"
         "kinds: invalid-address, network, timeout, http-error (a status of 400 or\n"
         "more; the views are read all the same), not-html, no-document, page-crashed,\n"
         "wait-for, duplicate (the same folder as an earlier page), robots (a page\n"
         "its host's robots.txt disallows). A folder or record that cannot be\n"
         "written stops the run.\n"
         "\n"
         "Exit status:\n"
         "  0      the window was closed, or every page read\n"
         "  1      the window could not be opened, or some pages failed (each in its\n"
         "         record); the same command again with DIR reads only those\n"
         "  2      a wrong command line\n"
         "  3      --dump could not start or had to stop: no display, no FILE, DIR not\n"
         "         writable or another run of the shard writing in it, standard output\n"
         "         or the disk failing\n"
         "  128+N  stopped by signal N (130 SIGINT, 143 SIGTERM): run it again with\n"
         "         the same DIR to resume\n"
         "\n"
         "Without --crlf the source view is the page's text exactly, in UTF-8.\n";
}

// Unlike a usage error, this text brings its own line break.
std::string VersionText(const std::string& version) {
  return std::string(kProgramName) + " " + version + "\n";
}

}  // namespace velliper
