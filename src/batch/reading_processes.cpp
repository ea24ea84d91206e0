/*
 * Spreads page jobs over child processes, each reached through a socket pair. Start runs this
 * program again for each process and makes its jobs. A job stores its callback under its index and
 * sends a request; Received finds the callback by that index and hands it the answer. An ended
 * channel or an unexpected message goes to Fail, which reports only once. The destructor closes
 * the sockets, which tells the processes to end, and then collects them.
 */
#include "batch/reading_processes.h"

#include <glib.h>
#include <glibmm/main.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

#include "batch/reader_process.h"
#include "batch/record_wire.h"
#include "platform/glib_ptr.h"

namespace velliper {
namespace {

// How long a process may take to end its views once its socket closes.
constexpr gint64 kEndMicroseconds = 10 * G_USEC_PER_SEC;

}  // namespace

// Passes the work of one view on to its process. Each Process is allocated on its own, so the
// reference holds while processes_ grows.
class ReadingProcesses::Job : public PageJob {
 public:
  Job(Process& process, std::uint32_t index) : process_(process), index_(index) {}

  void Read(PageRecord record, std::function<void(PageRecord)> done,
            std::vector<TExtractionView> views) override {
    // Stored before the request goes out, so that the answer finds it. The index has room for one
    // callback: a second Read before the answer would replace the first.
    process_.reading[index_] = std::move(done);
    WireMessage read(WireMessage::Kind::kRead, index_);
    read.record = std::move(record);
    read.views = std::move(views);
    process_.channel->Send(WireFrame(read));
  }

  void CheckSelector(std::function<void(std::optional<std::string>)> done) override {
    process_.checking[index_] = std::move(done);
    process_.channel->Send(WireFrame(WireMessage(WireMessage::Kind::kCheck, index_)));
  }

 private:
  Process& process_;
  std::uint32_t index_;
};

bool ReadingProcesses::Start(const std::vector<std::string>& arguments, int jobs,
                             std::string& error) {
  // The program's own file, so that the processes bear its name.
  platform::GMallocPtr<char> program(g_file_read_link("/proc/self/exe", nullptr));
  if (!program) {
    error = "cannot find this program's file to read pages with";
    return false;
  }
  std::vector<const char*> argv{program.get()};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // Rounded up, with the remainder going to the first processes: if kJobsPerProcess were 4, 10
  // jobs would make 3 processes with 4, 3 and 3 jobs.
  const int count = (jobs + kJobsPerProcess - 1) / kJobsPerProcess;
  for (int i = 0; i < count; ++i) {
    auto process = std::make_unique<Process>();
    process->jobs = jobs / count + (i < jobs % count ? 1 : 0);
    int sockets[2];
    // Close-on-exec, since a child holding a copy of our end would keep the connection open after
    // we close it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
      error = std::string("cannot start a process to read pages: ") + std::strerror(errno);
      return false;
    }
    UniqueFd ours(sockets[0]);
    UniqueFd theirs(sockets[1]);
    const std::unique_ptr<gchar*, void (*)(gchar**)> environment(
        g_environ_setenv(g_get_environ(), kReaderJobsVariable,
                         std::to_string(process->jobs).c_str(), TRUE),
        g_strfreev);
    const int source_fds[] = {theirs.get()};
    const int target_fds[] = {kReaderSocket};
    GError* raw_error = nullptr;
    GPid pid = -1;
    // The child sees its end as kReaderSocket. It must stay unreaped by GLib, because the
    // destructor waits for it by its pid.
    const gboolean spawned = g_spawn_async_with_pipes_and_fds(
        nullptr, argv.data(), environment.get(),
        GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL |
                    G_SPAWN_STDOUT_TO_DEV_NULL),
        nullptr, nullptr, -1, -1, -1, source_fds, target_fds, 1, &pid, nullptr, nullptr, nullptr,
        &raw_error);
    platform::GErrorPtr spawn_error(raw_error);
    if (!spawned) {
      error = std::string("cannot start a process to read pages: ") + spawn_error->message;
      return false;
    }
    process->pid = pid;
    Process& started = *process;
    processes_.push_back(std::move(process));
    started.channel.emplace(
        std::move(ours), [this, &started](std::string_view bytes) { Received(started, bytes); },
        [this, &started] {
          // A process that ended counts as having answered without cookies; otherwise ReadCookies
          // would wait for it forever.
          if (auto cookies = std::exchange(started.cookies, nullptr)) cookies(std::nullopt);
          Fail("a process reading pages ended");
        });
    for (int job = 0; job < started.jobs; ++job) {
      jobs_.push_back(std::make_unique<Job>(started, static_cast<std::uint32_t>(job)));
    }
  }
  return true;
}

std::vector<PageJob*> ReadingProcesses::Jobs() const {
  std::vector<PageJob*> jobs;
  jobs.reserve(jobs_.size());
  for (const auto& job : jobs_) jobs.push_back(job.get());
  return jobs;
}

void ReadingProcesses::ReadCookies(std::function<void(std::vector<std::vector<Cookie>>)> done) {
  struct Answers {
    std::vector<std::vector<Cookie>> held;
    std::size_t left = 0;
    std::function<void(std::vector<std::vector<Cookie>>)> done;
  };
  auto answers = std::make_shared<Answers>();
  answers->done = std::move(done);
  // Counted in full before the first request, so that an early answer cannot bring `left` to zero
  // while others are still to be asked.
  for (auto& process : processes_) {
    if (!process->channel->Ended()) ++answers->left;
  }
  // From the main loop, as every other answer comes.
  if (answers->left == 0) {
    Glib::signal_idle().connect_once([answers] { answers->done({}); });
    return;
  }
  for (auto& process : processes_) {
    if (process->channel->Ended()) continue;
    // The lists come in the order of the answers, not of the processes. If one of three processes
    // ends first, `done` gets two lists.
    process->cookies = [answers](std::optional<std::vector<Cookie>> cookies) {
      if (cookies) answers->held.push_back(std::move(*cookies));
      if (--answers->left == 0) answers->done(std::move(answers->held));
    };
    process->channel->Send(WireFrame(WireMessage(WireMessage::Kind::kCookies, 0)));
  }
}

void ReadingProcesses::Received(Process& process, std::string_view bytes) {
  std::optional<WireMessage> message = ParseWire(bytes);
  if (!message) return Fail("a process reading pages said what is no message");
  switch (message->kind) {
    case WireMessage::Kind::kRecord:
      // Taken out of the map before it is called, so the callback can start the next Read on the
      // same job without its new entry being lost.
      if (auto waiting = process.reading.extract(message->job)) {
        return waiting.mapped()(std::move(message->record));
      }
      break;
    case WireMessage::Kind::kChecked:
      if (auto waiting = process.checking.extract(message->job)) {
        return waiting.mapped()(std::move(message->fault));
      }
      break;
    case WireMessage::Kind::kHeldCookies:
      if (auto done = std::exchange(process.cookies, nullptr)) {
        return done(std::move(message->cookies));
      }
      break;
    default:
      break;
  }
  Fail("a process reading pages answered what was not asked");
}

void ReadingProcesses::Fail(const std::string& message) {
  // Several processes may fail one after another; only the first message is passed on.
  if (failed_once_) return;
  failed_once_ = true;
  failed_(message);
}

ReadingProcesses::~ReadingProcesses() {
  // All sockets close before the first wait, so the processes end side by side and share one
  // deadline instead of having ten seconds each.
  for (auto& process : processes_) process->channel.reset();
  const gint64 deadline = g_get_monotonic_time() + kEndMicroseconds;
  for (auto& process : processes_) {
    int status = 0;
    // Zero means still running. Past the deadline the process is killed, and the blocking wait
    // then collects it so that no zombie stays behind.
    while (::waitpid(process->pid, &status, WNOHANG) == 0) {
      if (g_get_monotonic_time() < deadline) {
        g_usleep(5000);
        continue;
      }
      ::kill(process->pid, SIGKILL);
      ::waitpid(process->pid, &status, 0);
      break;
    }
  }
}

}  // namespace velliper
