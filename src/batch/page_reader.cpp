#include "batch/page_reader.h"

#include <glibmm/main.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <random>

#include "batch/retry_delay.h"
#include "extract/changes.h"

namespace velliper {
namespace {

// How often --wait-for looks for its element.
constexpr unsigned int kWaitForPollMs = 100;
// How long the views of a page read at its timeout may take.
constexpr unsigned int kReadAfterTimeoutMs = 10000;
// The longest --scroll scrolls.
constexpr unsigned int kMostScrollMs = 10000;
// How often --settle=idle looks at the page's requests.
constexpr unsigned int kIdlePollMs = 50;
constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 640;

// Runs `run` once after `ms` milliseconds, unless the connection is cut first.
sigc::connection After(unsigned int ms, std::function<void()> run) {
  return Glib::signal_timeout().connect(
      [run = std::move(run)] {
        run();
        return false;
      },
      ms);
}

}  // namespace

PageReader::PageReader(browser::SharedSession& session, const DumpOptions& options)
    : session_(session), options_(options) {
  NewBrowser();
}

PageReader::~PageReader() {
  timeout_.disconnect();
  wait_.disconnect();
  for (sigc::connection& connection : browser_signals_) connection.disconnect();
}

void PageReader::NewBrowser() {
  for (sigc::connection& connection : browser_signals_) connection.disconnect();
  browser_signals_.clear();
  browser_.reset();
  browser_ = std::make_unique<browser::WebBrowser>(session_);
  // A page lays out in a viewport of a common desktop size, as it would be
  // shown: with none it lays out a word to a line, slowly, and scripts and
  // style sheets that ask for the width see nothing.
  Gtk::Widget& view = browser_->widget();
  int minimum = 0, natural = 0, baseline = 0;
  view.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
  view.size_allocate(Gtk::Allocation(0, 0, kViewWidth, kViewHeight), -1);
  browser_->SetJavaScript(options_.javascript);
  browser_->SetFramesAndShadowRoots(options_.frames);
  if (options_.user_agent) browser_->SetUserAgent(*options_.user_agent);
  browser_->SetRequestHeaders(options_.headers);
  browser_->CountRequests();
  browser_->KeepTimersAsShown();
  // Nobody is there to answer a page's dialog: each is dismissed, and the
  // page's next ones with it; from the main loop, as a dialog would be (the
  // engine cannot take the answer inside its own signal).
  browser_->SetScriptDialogHandler(
      [](const browser::ScriptDialog&, const browser::ScriptDialogAnswer& answer) {
        Glib::signal_idle().connect_once([answer] { answer(false, {}, true); });
      });
  // Nor a print dialog, which would stay up on the hidden display for ever.
  browser_->RefusePagePrints();
  // A response that is saved rather than shown is no page; nothing is saved.
  // Where the empty page of a check fails, the pages themselves tell.
  browser_signals_.push_back(browser_->signal_not_shown().connect([this] {
    if (phase_ == Phase::kChecking) return EndCheck(std::nullopt);
    if (Reading()) Finish(PageError::kNoDocument, "a response that is not shown");
  }));
  browser_signals_.push_back(browser_->signal_document_complete().connect([this] {
    if (phase_ == Phase::kLoading) Loaded();
    if (phase_ != Phase::kChecking) return;
    browser_->HasElement(options_.wait_for, [this](browser::ElementQuery found, std::string error) {
      if (found == browser::ElementQuery::kInvalid) return EndCheck(std::move(error));
      EndCheck(std::nullopt);
    });
  }));
  browser_signals_.push_back(
      browser_->signal_load_failed().connect([this](const std::string&, const std::string& reason) {
        if (phase_ == Phase::kChecking) return EndCheck(std::nullopt);
        if (Reading()) FailOrRetry(PageError::kNetwork, reason);
      }));
  browser_signals_.push_back(browser_->signal_page_stopped().connect([this] {
    renew_now_ = true;
    if (phase_ == Phase::kChecking) return EndCheck(std::nullopt);
    if (Reading()) Finish(PageError::kPageCrashed, "the page's process ended");
  }));
  pages_ = 0;
  renew_now_ = false;
}

void PageReader::Read(PageRecord record, std::function<void(PageRecord)> done,
                      std::vector<TExtractionView> views) {
  views_ = std::move(views);
  if (renew_now_ || pages_ >= options_.renew) NewBrowser();
  ++pages_;
  record_ = std::move(record);
  done_ = std::move(done);
  start_ = std::chrono::steady_clock::now();
  Attempt();
}

void PageReader::Attempt() {
  // A process that ended meanwhile is not the next attempt's.
  if (renew_now_) NewBrowser();
  phase_ = Phase::kLoading;
  timeout_ = After(static_cast<unsigned int>(options_.timeout_seconds) * 1000, [this] {
    // The page's process may be caught in a script: the next page gets a new one.
    renew_now_ = true;
    if (phase_ == Phase::kWaiting || phase_ == Phase::kSettling) return ReadAtTimeout();
    Finish(PageError::kTimeout,
           "not read within " + std::to_string(options_.timeout_seconds) + " s");
  });
  browser_->Navigate(record_.url);
}

void PageReader::CheckSelector(std::function<void(std::optional<std::string>)> done) {
  checked_ = std::move(done);
  phase_ = Phase::kChecking;
  timeout_ = After(static_cast<unsigned int>(options_.timeout_seconds) * 1000,
                   [this] { EndCheck(std::nullopt); });
  browser_->Navigate("data:text/html,");
}

void PageReader::EndCheck(std::optional<std::string> fault) {
  if (phase_ != Phase::kChecking) return;
  phase_ = Phase::kIdle;
  timeout_.disconnect();
  browser_->CancelReads();
  // From the main loop, as a page's end is.
  Glib::signal_idle().connect_once(
      [done = std::move(checked_), fault = std::move(fault)] { done(fault); });
}

void PageReader::FailOrRetry(PageError error, std::string message,
                             std::optional<unsigned int> retry_after_seconds) {
  if (record_.attempts > options_.retries) return Finish(error, std::move(message));
  // Waiting first: what the stop reports of the load is then no failure.
  phase_ = Phase::kRetrying;
  timeout_.disconnect();
  wait_.disconnect();
  browser_->CancelReads();
  browser_->Stop();
  std::uniform_real_distribution<double> jitter(0, 1);
  wait_ = After(RetryDelayMs(record_.attempts, retry_after_seconds, jitter(random_)), [this] {
    ++record_.attempts;
    Attempt();
  });
}

void PageReader::Loaded() {
  // A load that ended in no document (a download, a load the page stopped).
  if (!browser_->HasDocument()) return Finish(PageError::kNoDocument, "the load gave no document");
  // Too many requests, or a server that is down for a while, may answer later.
  const browser::WebBrowser::Response response = browser_->DocumentResponse();
  if ((response.status == 429 || response.status == 503) && record_.attempts <= options_.retries) {
    return FailOrRetry(PageError::kHttpError, "HTTP status " + std::to_string(response.status),
                       response.retry_after_seconds);
  }
  record_.load_ms = MillisecondsSinceStart();
  record_.settled = "load";
  phase_ = Phase::kSettling;
  if (options_.scroll) {
    // Content that loads as it is scrolled to is then asked for, and the
    // settling waits for it as for the rest.
    return browser_->ScrollToEnd(kMostScrollMs, [this](bool) { Settle(); });
  }
  Settle();
}

void PageReader::Settle() {
  if (options_.settle_idle) return WaitForIdle();
  if (options_.settle_ms == 0) return WaitForElement();
  wait_ = After(static_cast<unsigned int>(options_.settle_ms), [this] { WaitForElement(); });
}

void PageReader::WaitForIdle() {
  const browser::WebBrowser::RequestCount requests = browser_->Requests();
  const std::int64_t quiet = g_get_monotonic_time() - requests.last_change;
  if (requests.waiting <= 0 && quiet >= std::int64_t(options_.settle_ms) * 1000) {
    record_.settled = "idle";
    return WaitForElement();
  }
  wait_ = After(kIdlePollMs, [this] { WaitForIdle(); });
}

void PageReader::WaitForElement() {
  if (options_.wait_for.empty()) return ReadViews();
  phase_ = Phase::kWaiting;
  browser_->HasElement(options_.wait_for, [this](browser::ElementQuery found, std::string error) {
    switch (found) {
      case browser::ElementQuery::kFound:
        record_.settled = "selector";
        return ReadViews();
      case browser::ElementQuery::kMissing:
        wait_ = After(kWaitForPollMs, [this] { WaitForElement(); });
        return;
      case browser::ElementQuery::kInvalid:
        return Finish(PageError::kWaitFor, std::move(error));
      case browser::ElementQuery::kNoDocument:
        return Finish(PageError::kNoDocument, "the page went away while waiting");
    }
  });
}

void PageReader::ReadAtTimeout() {
  // The page is there, only not settled: its views are kept as they are
  // now; an element that --wait-for found nowhere is the record's error, as
  // a page with an error status keeps its views with its error.
  if (phase_ == Phase::kWaiting) {
    unmatched_ = "no element matched " + options_.wait_for + " within " +
                 std::to_string(options_.timeout_seconds) + " s";
  }
  browser_->CancelReads();
  wait_.disconnect();
  record_.settled = "timeout";
  timeout_ = After(kReadAfterTimeoutMs, [this] {
    Finish(PageError::kTimeout,
           "not read within " + std::to_string(kReadAfterTimeoutMs) + " ms of the timeout");
  });
  ReadViews();
}

bool PageReader::Wants(TExtractionView view) const {
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

void PageReader::ReadViews() {
  phase_ = Phase::kReading;
  record_.requests_open = browser_->Requests().open;
  record_.final_url = browser_->DocumentUrl();
  const browser::WebBrowser::Response response = browser_->DocumentResponse();
  record_.status = response.status;
  record_.mime_type = response.mime_type;
  if (options_.warc) record_.received = PageRecord::Received{response.reason, response.headers, {}};
  // The source is read for its character set also when its view is not asked for.
  browser_->ReadSource([this](browser::SourceSave source) {
    using Status = browser::SourceSave::Status;
    if (source.status == Status::kNotHtml) {
      return Finish(PageError::kNotHtml, "the document is not an HTML document");
    }
    if (source.status != Status::kSaved) {
      return Finish(PageError::kNoDocument, "the page's source could not be read");
    }
    record_.charset = source.character_set;
    // The archive's copy of the bytes; the last user takes them.
    if (!Wants(evSource)) {
      if (record_.received) record_.received->body = std::move(source.bytes);
    } else {
      if (record_.received) record_.received->body = source.bytes;
      record_.views.push_back(SourceOutput(std::move(source.bytes),
                                           options_.charset.value_or(source.character_set),
                                           options_.crlf, options_.format));
    }
    ReadElements(0);
  });
}

void PageReader::ReadElements(std::size_t next) {
  // outerHTML once for both views made of it, then outerText, the document,
  // its links, and what its scripts changed.
  const bool html = Wants(evHTML) || Wants(evHTMLNoScripts);
  if (next == 0 && !html) return ReadElements(1);
  if (next == 1 && !Wants(evText)) return ReadElements(2);
  if (next == 2 && !Wants(evDocument)) return ReadElements(3);
  if (next == 3 && !Wants(evLinks)) return ReadElements(4);
  if (next == 4 && !Wants(evChanges)) return ReadElements(5);
  if (next == 5) {
    if (!unmatched_.empty()) return Finish(PageError::kWaitFor, unmatched_);
    if (record_.status >= 400) {
      return Finish(PageError::kHttpError, "HTTP status " + std::to_string(record_.status));
    }
    return Finish(PageError::kNone, {});
  }
  if (next == 4) {
    browser_->ReadParsedAndLive([this](RootRead parsed, RootRead live) {
      if (parsed.status == RootRead::Status::kNoDocument ||
          live.status == RootRead::Status::kNoDocument) {
        return Finish(PageError::kNoDocument, "the page went away while it was read");
      }
      if (Output(evChanges, ChangesViewOf(std::move(parsed), std::move(live)))) ReadElements(5);
    });
    return;
  }
  const auto property = next == 0   ? RootProperty::kOuterHtml
                        : next == 1 ? RootProperty::kOuterText
                        : next == 2 ? RootProperty::kDocument
                                    : RootProperty::kLinks;
  browser_->ReadRootElement(property, [this, next](RootRead read) {
    // A page that went away between its reads would give views of two pages.
    if (read.status == RootRead::Status::kNoDocument) {
      return Finish(PageError::kNoDocument, "the page went away while it was read");
    }
    auto output = [&](TExtractionView view, RootRead answer) {
      return Output(view, ElementViewOf(view, std::move(answer), options_.format));
    };
    if (next == 0) {
      if (Wants(evHTMLNoScripts) && !output(evHTMLNoScripts, read)) return;
      if (Wants(evHTML) && !output(evHTML, std::move(read))) return;
    } else if (!output(next == 1 ? evText : next == 2 ? evDocument : evLinks, std::move(read))) {
      return;
    }
    ReadElements(next + 1);
  });
}

bool PageReader::Output(TExtractionView view, ElementView shown) {
  switch (shown.outcome) {
    case ElementView::Outcome::kLine:
    case ElementView::Outcome::kNothing:
      record_.views.push_back(ElementOutput(view, std::move(shown), options_.crlf));
      return true;
    case ElementView::Outcome::kNotHtml:
      Finish(PageError::kNotHtml, "the document is not an HTML document");
      return false;
    case ElementView::Outcome::kFailed:
      Finish(PageError::kNoDocument, shown.text);
      return false;
  }
  return false;
}

void PageReader::Finish(PageError error, std::string message) {
  if (!Reading() && phase_ != Phase::kRetrying) return;
  phase_ = Phase::kIdle;
  timeout_.disconnect();
  wait_.disconnect();
  browser_->CancelReads();
  const bool read = error == PageError::kNone || error == PageError::kHttpError ||
                    (error == PageError::kWaitFor && !unmatched_.empty());
  unmatched_.clear();
  if (!read) {
    browser_->Stop();
    record_.views.clear();
  }
  record_.error = error;
  record_.message = std::move(message);
  record_.total_ms = MillisecondsSinceStart();
  // The views in the order they were asked for.
  std::stable_sort(record_.views.begin(), record_.views.end(),
                   [this](const ViewOutput& a, const ViewOutput& b) {
                     auto place = [this](TExtractionView view) {
                       return std::find(views_.begin(), views_.end(), view);
                     };
                     return place(a.view) < place(b.view);
                   });
  // From the main loop: the next page may begin in `done`, which is no
  // place for it inside the engine's signal.
  auto finished = std::make_shared<PageRecord>(std::move(record_));
  record_ = {};
  Glib::signal_idle().connect_once(
      [done = std::move(done_), finished] { done(std::move(*finished)); });
}

std::int64_t PageReader::MillisecondsSinceStart() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

}  // namespace velliper
