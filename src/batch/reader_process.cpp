// A process that reads pages for a run of --dump: the messages of its
// socket to its web views and back.
#include "batch/reader_process.h"

#include <glibmm/main.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "batch/dump_run.h"
#include "batch/frame_channel.h"
#include "batch/reader_session.h"
#include "batch/reading_processes.h"
#include "batch/record_wire.h"
#include "batch/run_inputs.h"
#include "platform/resources.h"

namespace velliper {

std::optional<int> TakeReaderJobs(std::string& error) {
  const char* variable = std::getenv(kReaderJobsVariable);
  if (variable == nullptr) return std::nullopt;
  const int jobs = std::atoi(variable);
  g_unsetenv(kReaderJobsVariable);
  struct stat socket {};
  if (jobs < 1 || jobs > ReadingProcesses::kJobsPerProcess ||
      ::fstat(kReaderSocket, &socket) != 0 || !S_ISSOCK(socket.st_mode)) {
    error = std::string(kReaderJobsVariable) +
            " is set, but no run started this process to read for it";
    return std::nullopt;
  }
  return jobs;
}

int RunReaderProcess(const DumpOptions& options, int jobs) {
  // The built-in pages, which the window serves, can be read too.
  platform::RegisterResources();
  // The run ends this process, by closing the socket, once its page
  // processes are no longer wanted: not a signal meant for the run, and not
  // a run that ended without closing it.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_IGN);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::vector<Cookie> cookies;
  std::string error;
  if (options.cookies_file && !ReadCookieFile(*options.cookies_file, cookies, error)) {
    std::cerr << "velliper: " << error << '\n';
    return kDumpStopped;
  }
  int status = kDumpAllRead;
  Glib::RefPtr<Glib::MainLoop> loop = Glib::MainLoop::create();
  std::optional<FrameChannel> channel;
  // After the channel, so that the views end first.
  ReaderSession readers(options, static_cast<std::size_t>(jobs));

  auto answer = [&channel](const WireMessage& message) { channel->Send(WireFrame(message)); };
  auto received = [&](std::string_view bytes) {
    std::optional<WireMessage> message = ParseWire(bytes);
    if (!message || message->job >= readers.JobCount()) {
      std::cerr << "velliper: a message from the run is none\n";
      status = kDumpStopped;
      return loop->quit();
    }
    const std::uint32_t job = message->job;
    switch (message->kind) {
      case WireMessage::Kind::kRead:
        return readers.Job(job).Read(
            std::move(message->record),
            [answer, job](PageRecord read) {
              WireMessage record(WireMessage::Kind::kRecord, job);
              record.record = std::move(read);
              answer(record);
            },
            std::move(message->views));
      case WireMessage::Kind::kCheck:
        return readers.Job(job).CheckSelector([answer, job](std::optional<std::string> fault) {
          WireMessage checked(WireMessage::Kind::kChecked, job);
          checked.fault = std::move(fault);
          answer(checked);
        });
      case WireMessage::Kind::kCookies:
        return readers.ReadCookies([answer](std::vector<Cookie> held) {
          WireMessage cookies(WireMessage::Kind::kHeldCookies, 0);
          cookies.cookies = std::move(held);
          answer(cookies);
        });
      default:
        std::cerr << "velliper: a message from the run is none\n";
        status = kDumpStopped;
        return loop->quit();
    }
  };
  // Nothing is read before the session holds the cookies.
  readers.Begin(cookies, [&](std::optional<std::string> fault) {
    if (!fault) {
      channel.emplace(UniqueFd(kReaderSocket), received, [&loop] { loop->quit(); });
      return;
    }
    std::cerr << "velliper: " << *fault << '\n';
    status = kDumpStopped;
    loop->quit();
  });
  loop->run();
  return status;
}

}  // namespace velliper
