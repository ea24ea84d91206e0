#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/page_job.h"
#include "batch/page_reader.h"
#include "browser/session.h"
#include "core/cookie.h"

namespace velliper {

// A session of this process, with the run's proxy, and the web views that
// read pages in it: the run's own jobs, or a reading process's.
class ReaderSession {
 public:
  ReaderSession(const DumpOptions& options, std::size_t jobs);

  // Once the session holds `cookies`, those of --cookies (at once without
  // it): `ready` gets nothing, or why the engine took none.
  void Begin(const std::vector<Cookie>& cookies,
             std::function<void(std::optional<std::string> fault)> ready);

  std::vector<PageJob*> Jobs() const;
  PageJob& Job(std::size_t index) { return *readers_[index]; }
  std::size_t JobCount() const { return readers_.size(); }
  void ReadCookies(std::function<void(std::vector<Cookie>)> done) {
    session_.ReadCookies(std::move(done));
  }

 private:
  const DumpOptions& options_;
  browser::SharedSession session_;
  // After the session: the views' page processes end before it does.
  std::vector<std::unique_ptr<PageReader>> readers_;
};

}  // namespace velliper
