/*
 * Holds one session and a fixed set of page readers that share it. Begin puts the cookies into the
 * session and then calls `ready`, so pages that need them are to be read after that.
 */
#include "batch/reader_session.h"

namespace velliper {

ReaderSession::ReaderSession(const DumpOptions& options, std::size_t jobs) : options_(options) {
  readers_.reserve(jobs);
  for (std::size_t i = 0; i < jobs; ++i) {
    readers_.push_back(std::make_unique<PageReader>(session_, options_));
  }
  if (options_.proxy) session_.SetProxy(*options_.proxy);
}

void ReaderSession::Begin(const std::vector<Cookie>& cookies,
                          std::function<void(std::optional<std::string>)> ready) {
  if (!options_.cookies_file) return ready(std::nullopt);
  session_.ReplaceCookies(cookies, [this, ready = std::move(ready)](bool taken) {
    if (taken) return ready(std::nullopt);
    ready("the engine took none of the cookies of " + *options_.cookies_file);
  });
}

// The readers stay owned here, so the pointers must not outlive this object.
std::vector<PageJob*> ReaderSession::Jobs() const {
  std::vector<PageJob*> jobs;
  jobs.reserve(readers_.size());
  for (const auto& reader : readers_) jobs.push_back(reader.get());
  return jobs;
}

}  // namespace velliper
