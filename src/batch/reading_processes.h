#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/frame_channel.h"
#include "batch/page_job.h"
#include "core/cookie.h"

namespace velliper {

// The jobs of a run spread over processes of this program that read pages
// for it, each with a few web views of its own. A main loop walks every
// source its views' engine keeps, at every turn, so that past a few views the
// one loop of a single process is what bounds a run.
class ReadingProcesses {
 public:
  // Web views of one process.
  static constexpr int kJobsPerProcess = 4;

  // `failed` is told, once, when a process ends or says what is no message.
  explicit ReadingProcesses(std::function<void(std::string)> failed) : failed_(std::move(failed)) {}
  // Ends the processes: they end their views when their socket closes.
  ~ReadingProcesses();
  ReadingProcesses(const ReadingProcesses&) = delete;
  ReadingProcesses& operator=(const ReadingProcesses&) = delete;

  // Starts processes for `jobs` jobs, each running this program with
  // `arguments`, the run's own; false with `error` where one cannot start.
  bool Start(const std::vector<std::string>& arguments, int jobs, std::string& error);
  // The jobs, spread evenly over the processes, which hold them.
  std::vector<PageJob*> Jobs() const;
  // The cookies each process's session holds, of those still there; from
  // the main loop.
  void ReadCookies(std::function<void(std::vector<std::vector<Cookie>>)> done);

 private:
  class Job;
  struct Process {
    pid_t pid = -1;
    int jobs = 0;
    std::optional<FrameChannel> channel;
    std::map<std::uint32_t, std::function<void(PageRecord)>> reading;
    std::map<std::uint32_t, std::function<void(std::optional<std::string>)>> checking;
    // Nothing once the process has ended.
    std::function<void(std::optional<std::vector<Cookie>>)> cookies;
  };
  void Received(Process& process, std::string_view bytes);
  void Fail(const std::string& message);

  std::function<void(std::string)> failed_;
  bool failed_once_ = false;
  std::vector<std::unique_ptr<Process>> processes_;
  std::vector<std::unique_ptr<PageJob>> jobs_;
};

}  // namespace velliper
