/*
 * Turns the program's arguments into one CommandLine: run the window, dump pages, print help or
 * version, or report a usage error. ParseCommandLine goes through the arguments once, filling the
 * dump options, and checks the rules that join several options after the loop, so their order does
 * not matter there. The helpers before it check single values and report failure by an empty
 * optional, false or a message. The parser just notes --shard=auto; ResolveAutoShard fills in
 * index and count from the environment, so it must run before they are used.
 */
#include "core/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "core/identity.h"

namespace velliper {
namespace {

// The index is the value of a TExtractionView, so the order here must follow that enumeration from
// evSource to evText.
constexpr const char* kViewNames[] = {"source", "html", "noscripts", "text"};

// Starts from a fresh CommandLine, so nothing read before the error reaches the caller. The
// message is one line without a line break at its end.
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
  int number = 0;
  // from_chars takes no leading blank or plus sign and reports overflow. It stops at the first
  // character that is no digit, so "12x" is caught by comparing `end` with the end of the text.
  // "-1" is read as a number and then refused by `low` wherever that is 0 or more.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || number < low ||
      number > high) {
    return std::nullopt;
  }
  return number;
}

// The views of a comma-separated list, each once; or the usage error.
std::optional<std::string> ReadViews(const std::string& list, std::vector<TExtractionView>& views) {
  // Drops the views held before, so a second --views replaces the first. The result is empty on
  // success and holds the message on failure, when `views` may be partly filled.
  views.clear();
  std::size_t begin = 0;
  // The <= lets an empty last name be seen. "html,text" gives names at 0 and 5, then begin is 10,
  // past the size 9, and the loop ends. "html," has size 5, so begin 5 still runs, finds the name
  // "" and ends in the error; an empty list does the same.
  while (begin <= list.size()) {
    // find gives npos after the last comma, and min turns that into the end of the list.
    std::size_t end = std::min(list.find(',', begin), list.size());
    const std::string name = list.substr(begin, end - begin);
    std::optional<TExtractionView> view = ViewNamed(name);
    if (!view) return "no view is called '" + name + "' (source, html, noscripts, text)";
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
    unsigned char low = 0x80, high = 0xbf;  // bounds of the byte after the lead
    // 0xc0 and 0xc1 could begin just overlong forms, 0x80 to 0xbf are continuation bytes without a
    // lead, and leads from 0xf5 go past U+10FFFF. All of these fall to the last branch.
    if (lead >= 0xc2 && lead <= 0xdf) {
      more = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      more = 2;
      // The narrower bounds refuse what the lead alone cannot show. After 0xe0 a byte below 0xa0
      // would be an overlong form, and after 0xed a byte above 0x9f would be a surrogate: ED A0 80
      // would be U+D800.
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      more = 3;
      // In the same way F0 80 would begin an overlong form, and F4 90 would begin U+110000.
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    // The length must be checked before *p is read, since a character may be cut off at the end of
    // the text. For E2 82 AC, `more` is 2: 82 is tested here, AC in the loop below, and p then
    // moves on by 2.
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
  // The parameter is unsigned so that UTF-8 bytes from 0x80 up do not compare as negative numbers
  // below 0x20. A tab is allowed, and so is an empty text.
  const bool controls = std::any_of(text.begin(), text.end(), [](unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
  });
  return !controls && IsUtf8(text);
}

// A header's name: one or more of HTTP's token characters.
bool IsToken(const std::string& name) {
  static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  // isalnum is defined for values of unsigned char but not for negative ones, hence the
  // parameter's type.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

}  // namespace

std::optional<TExtractionView> ViewNamed(const std::string& name) {
  // Counts through the enumeration as integers, which relies on its values having no gap between
  // evSource and evText. Names match exactly, so "HTML" is not found.
  for (int view = evSource; view <= evText; ++view) {
    if (name == kViewNames[view]) return static_cast<TExtractionView>(view);
  }
  return std::nullopt;
}

const char* ViewName(TExtractionView view) {
  // The index is not checked: `view` must be one of the four named views.
  return kViewNames[view];
}

// Stops at the first thing wrong and returns its usage error. An answer of kRun or kDump comes
// from the checks after the loop.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  DumpOptions& dump = line.dump;
  // Becomes false at "--"; from then on each argument is an address, even one that begins with a
  // dash.
  bool options = true;
  bool dumping = false;
  std::vector<std::string> addresses;
  // Options of --dump that were given, for the error when --dump is not.
  std::optional<std::string> dump_option;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Without a "=" find gives npos and substr takes the whole argument. Options with a value are
    // compared by `name`, flags by `argument`, so "--crlf=yes" matches no flag and ends as an
    // unknown option.
    const std::string name = argument.substr(0, argument.find('='));
    // An option's value: --name VALUE or --name=VALUE.
    auto value = [&]() -> std::optional<std::string> {
      // A longer argument means that there is a "=", so "--out=" gives an empty value and does not
      // take the next argument.
      if (argument.size() > name.size()) return argument.substr(name.size() + 1);
      if (i + 1 == arguments.size()) return std::nullopt;
      // Moves the loop's index past the value, so value() may be called once at most for an
      // option. The next argument is taken whatever it looks like: "--out --help" names a folder
      // "--help".
      return arguments[++i];
    };
    // A number of an option, from `low` to `high`.
    auto number = [&](int low, int high, const std::string& what) -> std::optional<int> {
      std::optional<std::string> text = value();
      std::optional<int> read = text ? NumberIn(*text, low, high) : std::nullopt;
      // Throws where there is no number, or one out of range, so the callers may dereference the
      // result without a test.
      if (!read) throw std::invalid_argument(name + " needs " + what);
      return read;
    };
    // A lone "-" is shorter than two characters and so counts as an address. An empty argument
    // comes here too and is refused.
    if (!options || argument.size() < 2 || argument[0] != '-') {
      if (argument.empty()) return UsageError("an empty address");
      addresses.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options = false;
      continue;
    }
    // Help and version answer at once and leave later arguments unread. A mistake earlier on the
    // line is still reported instead.
    if (argument == "--help" || argument == "-h") return Only(CommandLine::Action::kHelp);
    if (argument == "--version") return Only(CommandLine::Action::kVersion);
    if (argument == "--dump") {
      dumping = true;
      continue;
    }
    // The branches report a bad value by throwing invalid_argument, whose text the handler at the
    // end turns into the usage error.
    try {
      if (argument == "--crlf") {
        dump.crlf = true;
      } else if (argument == "--robots") {
        dump.robots = true;
      } else if (name == "--per-host") {
        dump.per_host = *number(1, 256, "a number of pages at once from 1 to 256");
      } else if (name == "--delay") {
        dump.delay_ms = *number(0, 3600000, "a number of milliseconds from 0 to 3600000");
      } else if (argument == "--scroll") {
        dump.scroll = true;
      } else if (argument == "--quiet" || argument == "-q") {
        dump.quiet = true;
      } else if (name == "--views") {
        std::optional<std::string> list = value();
        if (!list)
          throw std::invalid_argument("--views needs a list of source, html, noscripts, text");
        if (std::optional<std::string> error = ReadViews(*list, dump.views)) {
          throw std::invalid_argument(*error);
        }
      } else if (name == "--urls") {
        dump.urls_file = value();
        if (!dump.urls_file || dump.urls_file->empty()) {
          throw std::invalid_argument("--urls needs a file, or - for standard input");
        }
      } else if (name == "--out") {
        dump.out_dir = value();
        if (!dump.out_dir || dump.out_dir->empty())
          throw std::invalid_argument("--out needs a folder");
      } else if (name == "--timeout") {
        dump.timeout_seconds = *number(1, 24 * 3600, "a number of seconds from 1 to 86400");
      } else if (name == "--settle") {
        std::optional<std::string> settle = value();
        const std::string what =
            "--settle needs a number of milliseconds from 0 to 600000, or idle[:MS]";
        if (!settle) throw std::invalid_argument(what);
        // Three forms are taken. "300" waits for a fixed time, "idle" stands for idle with 500 ms,
        // and "idle:250" reads the 250 after the fifth character. Anything else after "idle", as
        // in "idle250", becomes "x", which NumberIn refuses.
        dump.settle_idle = settle->starts_with("idle");
        if (dump.settle_idle && *settle == "idle") {
          dump.settle_ms = 500;
        } else {
          const std::string ms =
              dump.settle_idle ? (settle->starts_with("idle:") ? settle->substr(5) : "x") : *settle;
          std::optional<int> read = NumberIn(ms, 0, 600000);
          if (!read) throw std::invalid_argument(what);
          dump.settle_ms = *read;
        }
      } else if (name == "--wait-for") {
        std::optional<std::string> selector = value();
        if (!selector || selector->empty())
          throw std::invalid_argument("--wait-for needs a selector");
        if (!IsUtf8(*selector)) throw std::invalid_argument("--wait-for needs a selector in UTF-8");
        dump.wait_for = *selector;
      } else if (name == "--javascript") {
        std::optional<std::string> state = value();
        // An empty optional equals neither text, so a missing value is refused here as well.
        if (state != "on" && state != "off")
          throw std::invalid_argument("--javascript takes on or off");
        dump.javascript = state == "on";
      } else if (name == "--user-agent") {
        dump.user_agent = value();
        if (!dump.user_agent) throw std::invalid_argument("--user-agent needs a text");
        // An empty text passes, so "--user-agent=" is accepted and differs from the option not
        // being given.
        if (!IsHeaderText(*dump.user_agent)) {
          throw std::invalid_argument(
              "--user-agent needs a text in UTF-8 without control characters");
        }
      } else if (name == "--header") {
        std::optional<std::string> header = value();
        // The first colon divides the header, so a value may hold more of them: "X-Time: 10:30"
        // gives X-Time and 10:30. Without a value or a colon the field stays empty, and IsToken
        // refuses it.
        const std::size_t colon = header ? header->find(':') : std::string::npos;
        std::string field = colon != std::string::npos ? header->substr(0, colon) : "";
        std::string text = colon != std::string::npos ? header->substr(colon + 1) : "";
        // For a value of nothing but blanks find_first_not_of gives npos, and erase then removes
        // all of it. The header is kept with an empty value.
        text.erase(0, text.find_first_not_of(" \t"));
        if (!IsToken(field) || !IsHeaderText(text)) {
          throw std::invalid_argument(
              "--header needs 'Name: value', a name of letters, digits and !#$%&'*+-.^_`|~ "
              "and a value in UTF-8 without control characters");
        }
        // Each --header adds to the list, while a repeated --out or --proxy replaces the earlier
        // value.
        dump.headers.emplace_back(std::move(field), std::move(text));
      } else if (name == "--warc") {
        dump.warc = value();
        if (!dump.warc || dump.warc->empty()) throw std::invalid_argument("--warc needs a file");
      } else if (name == "--cookies" || name == "--cookie-jar") {
        // Both options share the check and differ in the field that takes the file.
        std::optional<std::string> file = value();
        if (!file || file->empty()) throw std::invalid_argument(name + " needs a file");
        (name == "--cookies" ? dump.cookies_file : dump.cookie_jar) = std::move(file);
      } else if (name == "--proxy") {
        std::optional<std::string> proxy = value();
        const std::size_t end = proxy ? proxy->find("://") : std::string::npos;
        static constexpr const char* kSchemes[] = {"http",   "https",   "socks",
                                                   "socks4", "socks4a", "socks5"};
        const std::string scheme = end != std::string::npos ? proxy->substr(0, end) : "";
        const bool known = std::any_of(std::begin(kSchemes), std::end(kSchemes),
                                       [&](const char* name) { return scheme == name; });
        if (!known || proxy->size() == end + 3 || !IsHeaderText(*proxy) ||
            proxy->find(' ') != std::string::npos) {
          throw std::invalid_argument(
              "--proxy needs an address of http, https, socks, socks4, socks4a or socks5, "
              "as socks5://host:port");
        }
        dump.proxy = std::move(proxy);
      } else if (name == "--jobs" || name == "-j") {
        dump.jobs = *number(1, 256, "a number of pages at once from 1 to 256");
      } else if (name == "--retries") {
        dump.retries = *number(0, 100, "a number of retries from 0 to 100");
      } else if (name == "--renew") {
        dump.renew = *number(1, 1000000, "a number of pages from 1 to 1000000");
      } else if (name == "--shards") {
        dump.shards = *number(1, 1 << 30, "a number of shards from 1");
      } else if (name == "--shard") {
        std::optional<std::string> shard = value();
        if (shard == "auto") {
          // Index and count stay open until ResolveAutoShard. The `continue` skips the end of the
          // loop, so the option is recorded for the --dump check here.
          dump.shard_auto = true;
          dump_option = name;
          continue;
        }
        // The count is read first because it bounds the index: "2/8" gives count 8 and then an
        // index allowed from 0 to 7, while "8/8" is refused. Without a slash both stay empty, and
        // the text is not dereferenced.
        std::size_t slash = shard ? shard->find('/') : std::string::npos;
        std::optional<int> count = slash != std::string::npos
                                       ? NumberIn(shard->substr(slash + 1), 1, 1 << 30)
                                       : std::nullopt;
        std::optional<int> index =
            count ? NumberIn(shard->substr(0, slash), 0, *count - 1) : std::nullopt;
        if (!index) throw std::invalid_argument("--shard needs I/N, with I from 0 to N-1");
        dump.shard_index = *index;
        dump.shard_count = *count;
      } else {
        return UsageError("unknown option '" + argument + "'");
      }
    } catch (const std::invalid_argument& error) {
      return UsageError(error.what());
    }
    // Keeps the latest option, so "--crlf --jobs 4" without --dump names --jobs in the error.
    dump_option = name;
  }
  // These checks wait for the end of the loop because --dump may come after its options and the
  // addresses.
  if (!dumping) {
    if (dump_option) return UsageError(*dump_option + " belongs to --dump");
    if (addresses.size() > 1)
      return UsageError("one address at most, not also '" + addresses[1] + "'");
    if (!addresses.empty()) line.address = addresses.front();
    return line;
  }
  // A dump needs one source of addresses, and these two tests refuse none and both.
  if (addresses.empty() && !dump.urls_file) return UsageError("--dump needs an address, or --urls");
  if (!addresses.empty() && dump.urls_file) {
    return UsageError("--dump takes addresses or --urls, not both");
  }
  // --shards is a number from 1 when given, so above 0 means that it was. Its use is to supply or
  // confirm the count of --shard=auto.
  if (dump.shards > 0 && !dump.shard_auto) return UsageError("--shards belongs to --shard=auto");
  dump.addresses = std::move(addresses);
  line.action = CommandLine::Action::kDump;
  return line;
}

// Returns nothing on success, or when --shard=auto was not given, and otherwise the whole error
// line. The index and count in `dump` are written at the very end, so a failure leaves them as
// they were.
std::optional<std::string> ResolveAutoShard(
    DumpOptions& dump, const std::function<const char*(const char*)>& environment) {
  if (!dump.shard_auto) return std::nullopt;
  auto number = [&](const char* name) -> std::optional<long> {
    const char* text = environment(name);
    // Must come before NumberIn, whose std::string parameter cannot be made from a null pointer.
    if (text == nullptr) return std::nullopt;
    std::optional<int> read = NumberIn(text, 0, 1 << 30);
    // Widened to long so that the arithmetic below, and std::max with 1L, work on one type.
    return read ? std::optional<long>(*read) : std::nullopt;
  };
  auto fail = [](const std::string& what) {
    return std::string(kProgramName) + ": --shard=auto: " + what + "; see '" + kProgramName +
           " --help'";
  };
  std::optional<long> index, count;
  // The first variable that is set picks the runner, even if its value is no number: that ends in
  // an error and does not fall through to the next runner.
  if (environment("SLURM_ARRAY_TASK_ID") != nullptr) {
    // An array may start above 0 and step: --array=4-20:4.
    const std::optional<long> id = number("SLURM_ARRAY_TASK_ID");
    // A missing or unreadable minimum counts as 0 and a missing step as 1. A step of 0 is raised
    // to 1, since the remainder below divides by it.
    const long first = number("SLURM_ARRAY_TASK_MIN").value_or(0);
    const long step = std::max(1L, number("SLURM_ARRAY_TASK_STEP").value_or(1));
    count = number("SLURM_ARRAY_TASK_COUNT");
    if (!id || !count || *id < first || (*id - first) % step != 0) {
      return fail("SLURM_ARRAY_TASK_ID, _MIN, _STEP and _COUNT give no task of the array");
    }
    // Turns the task's id into a place counted from 0. For 4-20:4 the ids are 4, 8, 12, 16 and 20,
    // so id 12 gives (12 - 4) / 4 = 2, of a count of 5.
    index = (*id - first) / step;
  } else if (environment("AWS_BATCH_JOB_ARRAY_INDEX") != nullptr) {
    index = number("AWS_BATCH_JOB_ARRAY_INDEX");
    count = number("AWS_BATCH_JOB_ARRAY_SIZE");
    if (!index || !count) {
      return fail("AWS_BATCH_JOB_ARRAY_INDEX and AWS_BATCH_JOB_ARRAY_SIZE give no task");
    }
  } else if (environment("JOB_COMPLETION_INDEX") != nullptr) {
    index = number("JOB_COMPLETION_INDEX");
    // This branch takes just the index from the environment, so the count has to come from the
    // command line.
    if (dump.shards == 0) return fail("a Kubernetes Indexed Job needs --shards=N");
    count = dump.shards;
    if (!index) return fail("JOB_COMPLETION_INDEX is no number");
  } else {
    return fail(
        "none of SLURM_ARRAY_TASK_ID, AWS_BATCH_JOB_ARRAY_INDEX, JOB_COMPLETION_INDEX is set");
  }
  // Where the runner gives a count itself, --shards may be left out, but if given it must agree.
  // Otherwise tasks would divide the addresses by another number than the user named.
  if (dump.shards > 0 && *count != dump.shards) {
    return fail("--shards=" + std::to_string(dump.shards) + " is not the runner's " +
                std::to_string(*count));
  }
  // Refuses an index beyond the count, as when ids have gaps: id 6 with minimum 1, step 1 and
  // count 3 gives index 5, which is no shard of 3.
  if (*count < 1 || *index >= *count) {
    return fail("task " + std::to_string(*index) + " is not one of " + std::to_string(*count));
  }
  // NumberIn let nothing above 1 << 30 through, so both values fit an int.
  dump.shard_index = static_cast<int>(*index);
  dump.shard_count = static_cast<int>(*count);
  return std::nullopt;
}

std::string HelpText() {
  // A std::string is needed here because + cannot join two character pointers. The literals that
  // follow one another without + are joined when compiled.
  const std::string name = kProgramName;
  // Numbers in this text are repeated by hand. The 500 of idle and the address and option rules
  // stand in ParseCommandLine too, so a change there has to be made here as well.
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
         "\n"
         "      --dump           read pages instead of opening the window\n"
         "      --urls=FILE      the addresses, one per line (- for standard input);\n"
         "                       blank lines and lines beginning with # are skipped;\n"
         "                       a line may be a JSON object with \"url\" and \"id\";\n"
         "                       or a sitemap or sitemap index; FILE may be an http\n"
         "                       or https address, and gzip'd\n"
         "      --views=LIST     the views to read, of source, html, noscripts, text\n"
         "                       (default: all four)\n"
         "      --out=DIR        a folder per page in DIR (named by its id, or a hash\n"
         "                       of its address) with its views under the window's\n"
         "                       file names, and DIR/index.jsonl with the records;\n"
         "                       pages already read in DIR are skipped, and those\n"
         "                       that failed are read again\n"
         "      --warc=FILE      add to FILE, a WARC (gzip'd record by record), each\n"
         "                       page's response, its views and its record\n"
         "      --crlf           the bytes the window's Save writes: CR LF line ends,\n"
         "                       a source in its page's character set (default: LF;\n"
         "                       texts in records are always UTF-8)\n"
         "      --timeout=SECONDS  the most a page may take (default 30)\n"
         "      --settle=MS      wait this long after the load before reading\n"
         "      --settle=idle[:MS]  read once no request has begun or ended for MS\n"
         "                       (500), streams and WebSockets not counted\n"
         "      --scroll         scroll to the end of the page, in steps, until it\n"
         "                       grows no more (at most 10 s), before it settles\n"
         "      --wait-for=SELECTOR  read once an element matches SELECTOR (at the\n"
         "                       timeout, the page as it is then, with the error)\n"
         "      --javascript=on|off  whether the pages' scripts run (default on)\n"
         "      --user-agent=TEXT  the user agent, to which Velliper's own token is added\n"
         "      --header='NAME: VALUE'  a header of each page's own request (again for\n"
         "                       more)\n"
         "      --cookies=FILE   the cookies to begin with, a cookies.txt as curl and\n"
         "                       wget write it\n"
         "      --cookie-jar=FILE  the cookies at the end, written there in that form\n"
         "      --proxy=URL      every request through this proxy (http://, https://,\n"
         "                       socks://, socks4://, socks4a://, socks5://)\n"
         "      --per-host=N     at most N pages of one host at once (default: no limit)\n"
         "      --delay=MS       a pause of MS after each start and end of a host's\n"
         "                       pages before its next one, across all jobs\n"
         "      --robots         obey each host's robots.txt (Disallow, Allow and\n"
         "                       Crawl-delay for Velliper); a page it disallows is\n"
         "                       recorded as robots\n"
         "  -j, --jobs=N         pages read at once (default: one per CPU this process\n"
         "                       may use, at most 8, and at most one per GB of the\n"
         "                       memory it may use)\n"
         "      --retries=N      load a page again, up to N times, after a network\n"
         "                       error or an HTTP status 429 or 503, after its\n"
         "                       Retry-After or a back-off of 1 s, 2 s, 4 s, ...\n"
         "      --renew=N        pages a web view reads before a new one, with a new\n"
         "                       page process, takes over (default 50)\n"
         "      --shard=I/N      only the addresses numbered I modulo N, counting the\n"
         "                       addresses of the list from 0\n"
         "      --shard=auto     I and N from a Slurm array, an AWS Batch array job,\n"
         "                       or a Kubernetes Indexed Job (with --shards=N)\n"
         "  -q, --quiet          no progress line on standard error\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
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

std::string VersionText(const std::string& version) {
  // Ends with a line break, as HelpText does, unlike the error lines.
  return std::string(kProgramName) + " " + version + "\n";
}

}  // namespace velliper
