// The run of --dump: the list of pages, a reader per job, the records in
// the order of the list, the folder of --out, progress, and the end.
#include "batch/dump_run.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glibmm/main.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "batch/cookie_file.h"
#include "batch/cookie_merge.h"
#include "batch/host_manners.h"
#include "batch/job_slots.h"
#include "batch/out_folder.h"
#include "batch/output_queue.h"
#include "batch/page_list.h"
#include "batch/progress.h"
#include "batch/reader_session.h"
#include "batch/reading_processes.h"
#include "batch/run_inputs.h"
#include "batch/terminal_text.h"
#include "batch/warc.h"
#include "core/file_io.h"
#include "core/file_replacement.h"
#include "core/identity.h"
#include "platform/resources.h"
#include "platform/start_address.h"
#include "text/ascii.h"

namespace velliper {
namespace {

// Pages per job whose outputs may wait for an earlier page's.
constexpr std::size_t kReadyPerJob = 16;
// Pages looked at for one whose host lets it start now.
constexpr std::size_t kHostScan = 4096;
// The token robots.txt names us by.
constexpr const char* kRobotsToken = "Velliper";
// Output standard output has not taken yet, past which no page begins.
constexpr std::size_t kMostPendingOutput = 64u << 20;

// A line for standard error, which is often a terminal.
std::string Message(const std::string& text) {
  return std::string(kProgramName) + ": " + ShownOnTerminal(text);
}

class DumpRun {
 public:
  DumpRun(const DumpOptions& options, std::vector<std::string> arguments)
      : options_(options), arguments_(std::move(arguments)) {}
  int Run();

 private:
  // A page's record before it is read: its folder, its address, and the
  // error of an address that is none.
  PageRecord Plan(const PageRequest& page) const;
  // A record to write without reading its page, or a page to read.
  void Prepare(PageRecord record);
  // The host of an address, its path with its query, and where its
  // robots.txt is; no host for what is no web address.
  struct Origin {
    std::string host;
    std::string path;
    std::string root;
  };
  static Origin OriginOf(const std::string& url);
  void FetchRobots(PageJob& reader, const Origin& origin);
  // The readers take their first pages, once the selector of --wait-for is
  // known to be one.
  void Start(const std::vector<PageJob*>& readers);
  void WriteCookieJar(const std::vector<Cookie>& cookies);
  bool OpenWarc(std::string& error);
  // The reader's next page; or none until fewer records wait for their turn.
  void Next(PageJob& reader);
  // A page's end: its folder under --out, and its output once its turn comes.
  void Done(std::size_t slot, PageRecord record);
  // Writes the outputs whose turn has come, in the list's order.
  void Flush();
  // After a write to standard output, or a page, whether the run is at its end.
  void EndIfFinished();
  // Outputs standard output took whole.
  std::size_t WrittenOut();
  void ShowProgress(bool last);
  void Stop(const std::string& message);
  bool Finished() const { return next_write_ == slots_ && output_.Pending() == 0; }

  const DumpOptions& options_;
  const std::vector<std::string> arguments_;  // the run's own, for its reading processes
  std::optional<OutFolder> out_;
  std::set<std::string> complete_;  // folders of pages an earlier run completed
  std::set<std::string> used_;      // folders of this run's pages
  // The pages to read, by slot: the place of their record in the output.
  std::vector<std::pair<std::size_t, PageRecord>> to_read_;
  std::size_t next_read_ = 0;
  // Outputs of pages that wait for an earlier one, and the readers that wait
  // until fewer do, so that a slow page holds up no more than so many.
  std::map<std::size_t, std::string> ready_;
  std::size_t most_ready_ = 0;
  std::vector<PageJob*> parked_;
  std::vector<bool> taken_;  // of to_read_: given to a reader
  std::optional<HostManners> manners_;
  UniqueFd warc_{-1};
  sigc::connection wake_;  // when a host's pause ends
  std::int64_t wake_at_ = 0;
  std::size_t slots_ = 0;
  std::size_t next_write_ = 0;
  std::deque<std::uint64_t> output_ends_;  // of the outputs standard output has not taken
  std::size_t finished_ = 0;
  std::size_t failed_ = 0;
  bool progress_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int status_ = kDumpAllRead;
  bool stopped_ = false;
  Glib::RefPtr<Glib::MainLoop> loop_;
  OutputQueue output_{
      STDOUT_FILENO, [this] { EndIfFinished(); },
      [this](int error) {
        Stop(std::string("cannot write to standard output: ") + std::strerror(error));
      }};
};

int DumpRun::Run() {
  std::vector<PageRequest> pages;
  std::string error;
  if (!ReadPages(options_, pages, error)) {
    std::cerr << Message(error) << '\n';
    return kDumpStopped;
  }
  pages = PagesOfShard(std::move(pages), options_.shard_index, options_.shard_count);
  std::vector<PageRecord> planned;
  planned.reserve(pages.size());
  for (const PageRequest& page : pages) planned.push_back(Plan(page));
  pages.clear();
  if (options_.out_dir) {
    // A folder is the first page's that has it; a later one is a duplicate.
    std::map<std::string, OutFolder::PageKey> keys;
    for (const PageRecord& record : planned)
      keys.emplace(record.folder, OutFolder::PageKey{record.url, record.id});
    OutFolder::Resumed resumed;
    out_.emplace();
    if (!out_->Open(*options_.out_dir, error) ||
        !out_->Claim(options_.shard_index, options_.shard_count, error) ||
        !out_->Resume(keys, resumed, error)) {
      std::cerr << Message(error) << '\n';
      return kDumpStopped;
    }
    complete_ = std::move(resumed.complete);
    // A page that failed in an earlier run is still a page that failed.
    if (resumed.failed > 0) status_ = kDumpSomeFailed;
  }
  // All before the first record, which a page that needs no read makes at once.
  if (options_.warc && !OpenWarc(error)) {
    std::cerr << Message(error) << '\n';
    return kDumpStopped;
  }
  std::vector<Cookie> cookies;
  if (options_.cookies_file && !ReadCookieFile(*options_.cookies_file, cookies, error)) {
    std::cerr << Message(error) << '\n';
    return kDumpStopped;
  }
  if (options_.per_host > 0 || options_.delay_ms > 0 || options_.robots) {
    manners_.emplace(options_.per_host, options_.delay_ms, options_.robots);
  }
  progress_ = !options_.quiet && !options_.TextAlone() && ::isatty(STDERR_FILENO) == 1;
  for (PageRecord& record : planned) Prepare(std::move(record));
  planned.clear();
  loop_ = Glib::MainLoop::create();
  // Ended by a signal, the run keeps every record it wrote whole, and exits
  // as a shell reports such an end, so that a job runner can tell it apart.
  struct Caught {
    DumpRun* run;
    int signal;
  } caught[] = {{this, SIGINT}, {this, SIGTERM}, {this, SIGHUP}};
  std::vector<guint> signal_sources;
  for (Caught& signal : caught) {
    signal_sources.push_back(g_unix_signal_add(
        signal.signal,
        [](gpointer data) {
          const auto* signal = static_cast<Caught*>(data);
          signal->run->Stop(std::string("stopped by SIG") + sigabbrev_np(signal->signal));
          signal->run->status_ = 128 + signal->signal;
          return gboolean(G_SOURCE_CONTINUE);
        },
        &signal));
  }
  sigc::connection progress;
  if (progress_) {
    progress = Glib::signal_timeout().connect(
        [this] {
          ShowProgress(false);
          return true;
        },
        250);
  }

  std::optional<ReaderSession> session;
  std::optional<ReadingProcesses> processes;
  std::vector<PageJob*> readers;
  if (!to_read_.empty() && !stopped_) {
    const int jobs = options_.jobs > 0 ? options_.jobs : DefaultJobs();
    const std::size_t count = std::min(static_cast<std::size_t>(jobs), to_read_.size());
    most_ready_ = kReadyPerJob * count;
    if (count > ReadingProcesses::kJobsPerProcess) {
      // Each process has a session of its own, with the proxy and the cookies.
      processes.emplace([this](const std::string& message) {
        Stop(message);
        loop_->quit();
      });
      if (processes->Start(arguments_, static_cast<int>(count), error)) {
        readers = processes->Jobs();
        Start(readers);
      } else {
        Stop(error);
      }
    } else {
      session.emplace(options_, count);
      readers = session->Jobs();
      session->Begin(cookies, [this, &readers](std::optional<std::string> fault) {
        if (fault) return Stop(*fault);
        Start(readers);
      });
    }
  }
  // Also for records that needed no page, which wait for standard output.
  if (!Finished() && !stopped_) loop_->run();
  // A stop leaves standard output at the end of a line, where it can.
  if (stopped_) output_.EndLine(1000);
  if (options_.cookie_jar) {
    // What the pages left, or, with none read, what the run was given.
    if (processes) {
      processes->ReadCookies([this, &cookies](const std::vector<std::vector<Cookie>>& held) {
        WriteCookieJar(MergedCookies(cookies, held));
        loop_->quit();
      });
      loop_->run();
    } else if (!session) {
      WriteCookieJar(cookies);
    } else {
      session->ReadCookies([this](const std::vector<Cookie>& held) {
        WriteCookieJar(held);
        loop_->quit();
      });
      loop_->run();
    }
  }
  wake_.disconnect();
  // The jobs go before what holds them.
  readers.clear();
  processes.reset();
  session.reset();
  progress.disconnect();
  for (guint source : signal_sources) g_source_remove(source);
  if (progress_) ShowProgress(true);
  return status_;
}

void DumpRun::Start(const std::vector<PageJob*>& readers) {
  if (options_.wait_for.empty()) {
    for (auto& reader : readers) Next(*reader);
    return;
  }
  // A selector the engine refuses would fail every page: the command line
  // is wrong, and is said so before any page is read.
  readers.front()->CheckSelector([this, &readers](std::optional<std::string> fault) {
    if (fault) {
      std::cerr << Message("--wait-for: " + *fault) << '\n';
      status_ = kDumpUsage;
      return loop_->quit();
    }
    for (auto& reader : readers) Next(*reader);
  });
}

bool DumpRun::OpenWarc(std::string& error) {
  warc_ = UniqueFd(::open(options_.warc->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  struct stat status {};
  if (warc_.get() < 0 || ::fstat(warc_.get(), &status) != 0) {
    error = "cannot open " + *options_.warc + ": " + std::strerror(errno);
    return false;
  }
  // A file of an earlier run goes on; a new one begins with what wrote it.
  if (status.st_size > 0) return true;
  const std::string info = WarcInfoRecord(*options_.warc);
  if (!WriteAll(SystemFileCalls(), warc_.get(), info.data(), info.size())) {
    error = "cannot write " + *options_.warc + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void DumpRun::WriteCookieJar(const std::vector<Cookie>& cookies) {
  // Cookies are a login's keys: for the user's eyes only.
  const std::string text = CookieFileText(cookies);
  FileReplacement file(AT_FDCWD, *options_.cookie_jar, 0600);
  if (file.fd() < 0 || !WriteAll(SystemFileCalls(), file.fd(), text.data(), text.size()) ||
      !file.Commit()) {
    const int error = file.error() != 0 ? file.error() : errno;
    std::cerr << Message("cannot write " + *options_.cookie_jar + ": " + std::strerror(error))
              << '\n';
    if (!stopped_) status_ = kDumpStopped;
  }
}

DumpRun::Origin DumpRun::OriginOf(const std::string& url) {
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) return {};
  Origin origin;
  const std::string scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  if ((scheme == "http" || scheme == "https") && host != nullptr && *host != '\0') {
    origin.host = AsciiLower(host);
    origin.path = g_uri_get_path(parsed);
    if (origin.path.empty()) origin.path = "/";
    if (const char* query = g_uri_get_query(parsed)) origin.path += std::string("?") + query;
    const int port = g_uri_get_port(parsed);
    origin.root = scheme + "://" + host + (port > 0 ? ":" + std::to_string(port) : "");
  }
  g_uri_unref(parsed);
  return origin;
}

PageRecord DumpRun::Plan(const PageRequest& page) const {
  PageRecord record;
  record.id = page.id;
  record.url = page.address;
  if (options_.out_dir) record.folder = FolderName(page);
  if (!page.error.empty()) {
    record.error = PageError::kInvalidAddress;
    record.message = page.error;
    return record;
  }
  const std::string url = platform::StartAddress(page.address);
  const bool blank =
      std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
  if (blank || !g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    record.error = PageError::kInvalidAddress;
    record.message = "'" + page.address + "' is no address";
    return record;
  }
  // A script runs in the page shown; with none shown it gives no page.
  const char* scheme = g_uri_peek_scheme(url.c_str());  // interned, lower case
  if (scheme != nullptr && std::strcmp(scheme, "javascript") == 0) {
    record.error = PageError::kInvalidAddress;
    record.message = "'" + page.address + "' is a script, not a page";
    return record;
  }
  record.url = url;
  return record;
}

void DumpRun::Prepare(PageRecord record) {
  // Complete in an earlier run: not read again, nor written.
  if (out_ && complete_.count(record.folder) != 0) return;
  const std::size_t slot = slots_++;
  if (out_ && !used_.insert(record.folder).second) {
    record.error = PageError::kDuplicate;
    record.message = "the folder " + record.folder + " is an earlier page's";
  }
  if (record.error != PageError::kNone) return Done(slot, std::move(record));
  to_read_.emplace_back(slot, std::move(record));
  taken_.push_back(false);
}

void DumpRun::Next(PageJob& reader) {
  if (stopped_) return;
  while (next_read_ < to_read_.size() && taken_[next_read_]) ++next_read_;
  if (next_read_ == to_read_.size()) return;
  const bool crowded = ready_.size() >= most_ready_ || output_.Pending() > kMostPendingOutput;
  const std::int64_t now = g_get_monotonic_time();
  std::int64_t wake = 0;
  // The first page that may start; a host's manners may hold some back.
  for (std::size_t i = next_read_; i < to_read_.size() && i < next_read_ + kHostScan; ++i) {
    if (taken_[i]) continue;
    auto& [slot, record] = to_read_[i];
    // Unless the page waited for is the one to read.
    if (crowded && slot > next_write_) break;
    Origin origin = OriginOf(record.url);
    if (manners_ && !origin.host.empty()) {
      std::int64_t soonest = 0;
      switch (manners_->Ask(origin.host, origin.path, now, soonest)) {
        case HostManners::Verdict::kWait:
          if (soonest > 0 && (wake == 0 || soonest < wake)) wake = soonest;
          continue;
        case HostManners::Verdict::kFetchRobots:
          return FetchRobots(reader, origin);
        case HostManners::Verdict::kRefused: {
          taken_[i] = true;
          record.error = PageError::kRobots;
          record.message = "the robots.txt of " + origin.host + " disallows " + origin.path;
          // Outside this walk: a record's end may wake the readers.
          Glib::signal_idle().connect_once(
              [this, slot = slot, refused = std::make_shared<PageRecord>(std::move(record))] {
                Done(slot, std::move(*refused));
              });
          continue;
        }
        case HostManners::Verdict::kGo:
          manners_->Started(origin.host, now);
          break;
      }
    }
    taken_[i] = true;
    reader.Read(
        std::move(record),
        [this, &reader, slot = slot, host = origin.host](PageRecord read) {
          if (manners_ && !host.empty()) manners_->Ended(host, g_get_monotonic_time());
          Done(slot, std::move(read));
          Next(reader);
        },
        options_.views);
    return;
  }
  parked_.push_back(&reader);
  // A host's pause that ends wakes the readers it held.
  if (wake > 0 && (!wake_.connected() || wake < wake_at_)) {
    wake_.disconnect();
    wake_at_ = wake;
    wake_ = Glib::signal_timeout().connect(
        [this] {
          EndIfFinished();
          return false;
        },
        static_cast<unsigned int>(std::max<std::int64_t>(1, (wake - now + 999) / 1000)));
  }
}

void DumpRun::FetchRobots(PageJob& reader, const Origin& origin) {
  manners_->RobotsAsked(origin.host);
  manners_->Started(origin.host, g_get_monotonic_time());
  PageRecord robots;
  robots.url = origin.root + "/robots.txt";
  reader.Read(std::move(robots),
              [this, &reader, host = origin.host](PageRecord read) {
                // As RFC 9309 has it: none (4xx) allows all; one that cannot be had
                // (5xx, no answer) allows nothing for now.
                RobotsRules rules = RobotsRules::DisallowAll();
                if (read.status >= 200 && read.status < 300 && read.error == PageError::kNone &&
                    !read.views.empty()) {
                  rules = RobotsRules::Parse(read.views.front().text, kRobotsToken);
                } else if (read.status >= 400 && read.status < 500) {
                  rules = RobotsRules::AllowAll();
                }
                manners_->RobotsKnown(host, std::move(rules));
                manners_->Ended(host, g_get_monotonic_time());
                EndIfFinished();
                Next(reader);
              },
              {evText});
}

void DumpRun::Done(std::size_t slot, PageRecord record) {
  if (stopped_) return;
  // Folders are written as pages end; a duplicate's folder is an earlier page's.
  std::string error;
  if (out_ && record.error != PageError::kDuplicate && !out_->WritePage(record, error)) {
    return Stop(error);
  }
  // A page's records in one write, so that a stop leaves them whole.
  if (warc_.get() >= 0) {
    const std::string records = WarcPageRecords(record);
    if (!WriteAll(SystemFileCalls(), warc_.get(), records.data(), records.size())) {
      return Stop("cannot write " + *options_.warc + ": " + std::strerror(errno));
    }
  }
  record.received.reset();
  ++finished_;
  if (record.error != PageError::kNone) {
    ++failed_;
    status_ = kDumpSomeFailed;
    if (progress_) std::cerr << "\r\033[K";
    std::cerr << Message(record.url + ": " + record.message) << '\n';
  }
  std::string output;
  if (!options_.TextAlone()) {
    output = RecordLine(record, out_ ? RecordViews::kFiles : RecordViews::kTexts);
  } else if (!record.views.empty()) {
    output = record.views.front().FileBytes();
  }
  ready_.emplace(slot, std::move(output));
  Flush();
}

void DumpRun::Flush() {
  if (stopped_) return;
  for (auto ready = ready_.find(next_write_); ready != ready_.end();
       ready = ready_.find(next_write_)) {
    output_.Write(ready->second);
    output_ends_.push_back(output_.Queued());
    ready_.erase(ready);
    ++next_write_;
  }
  EndIfFinished();
}

std::size_t DumpRun::WrittenOut() {
  while (!output_ends_.empty() && output_ends_.front() <= output_.Taken()) {
    output_ends_.pop_front();
  }
  return next_write_ - output_ends_.size();
}

void DumpRun::EndIfFinished() {
  if (stopped_) return;
  // Each waiting reader looks again; Next keeps it waiting where it must.
  std::vector<PageJob*> waiting;
  waiting.swap(parked_);
  for (PageJob* reader : waiting) Next(*reader);
  if (Finished() && loop_) loop_->quit();
}

void DumpRun::ShowProgress(bool last) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::cerr << "\r\033[K" << ProgressLine(finished_ - failed_, failed_, slots_ - finished_, seconds)
            << (last ? "\n" : "") << std::flush;
}

void DumpRun::Stop(const std::string& message) {
  if (stopped_) return;
  stopped_ = true;
  status_ = kDumpStopped;
  if (progress_) std::cerr << "\r\033[K";
  // Under --out a page whose folder is complete is written, though its
  // line on standard output may still wait for an earlier page's.
  const std::size_t written = out_ ? finished_ : WrittenOut();
  std::cerr << Message(message + "; " + std::to_string(slots_ - written) + " pages not written")
            << '\n';
  if (loop_) loop_->quit();
}

}  // namespace

int DefaultJobs() {
  return JobsFor(ReadSlotLimits());
}

int RunDump(const DumpOptions& options, std::vector<std::string> arguments) {
  // A reader of the output that goes away is a write that fails, not an end.
  std::signal(SIGPIPE, SIG_IGN);
  // The built-in pages, which the window serves, can be read too.
  platform::RegisterResources();
  DumpRun run(options, std::move(arguments));
  return run.Run();
}

}  // namespace velliper
