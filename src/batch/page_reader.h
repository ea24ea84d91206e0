#pragma once

#include <sigc++/connection.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "batch/command_line.h"
#include "batch/page_job.h"
#include "batch/page_record.h"
#include "browser/web_browser.h"
#include "extract/view_text.h"

namespace velliper {

// A web view of its own, without a window, that reads one page at a time:
// it loads the page, waits as the options say, and reads the views asked
// for. A new view, with a new page process, takes over after `renew` pages
// and after a page's process ended.
class PageReader : public PageJob {
 public:
  PageReader(browser::SharedSession& session, const DumpOptions& options);
  ~PageReader() override;
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  void Read(PageRecord record, std::function<void(PageRecord)> done,
            std::vector<TExtractionView> views) override;
  void CheckSelector(std::function<void(std::optional<std::string> fault)> done) override;

 private:
  // From kLoading on, a page is being read; the phases before it wait.
  enum class Phase { kIdle, kChecking, kRetrying, kLoading, kSettling, kWaiting, kReading };
  bool Reading() const { return phase_ >= Phase::kLoading; }

  // One load of the page under way.
  void Attempt();
  // Ends the page with `error`, or, where --retries leaves attempts and the
  // failure may pass, loads it again after a while.
  void FailOrRetry(PageError error, std::string message,
                   std::optional<unsigned int> retry_after_seconds = std::nullopt);

  void EndCheck(std::optional<std::string> fault);

  void NewBrowser();
  void Loaded();
  void WaitForElement();
  // After the load, and the scroll: --settle.
  void Settle();
  // --settle=idle: until no request waits for its answer, and none has begun
  // or ended, for the settle time.
  void WaitForIdle();
  // The timeout came while the page settled or waited for --wait-for: the
  // views are read as they are.
  void ReadAtTimeout();
  void ReadViews();
  void ReadElements(std::size_t next);
  // Adds a view to the record, or ends the page with its failure: false then.
  bool Output(TExtractionView view, ElementView shown);
  // Ends the page under way with `error` (kNone: read whole).
  void Finish(PageError error, std::string message);
  std::int64_t MillisecondsSinceStart() const;
  bool Wants(TExtractionView view) const;

  browser::SharedSession& session_;
  const DumpOptions& options_;
  std::unique_ptr<browser::WebBrowser> browser_;
  int pages_ = 0;           // read by this browser
  bool renew_now_ = false;  // its page's process ended
  std::vector<sigc::connection> browser_signals_;

  // The page under way.
  Phase phase_ = Phase::kIdle;
  PageRecord record_;
  std::function<void(PageRecord)> done_;
  std::vector<TExtractionView> views_;  // of the page under way
  std::function<void(std::optional<std::string>)> checked_;
  std::chrono::steady_clock::time_point start_;
  sigc::connection timeout_;
  sigc::connection wait_;  // --settle, or the next look for --wait-for
  std::string unmatched_;  // why --wait-for found nothing, once its time is up
  std::minstd_rand random_{std::random_device{}()};  // spreads the retries of many jobs
};

}  // namespace velliper
