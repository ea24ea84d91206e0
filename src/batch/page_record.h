#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/view_output.h"

namespace velliper {

// Why a page was not read, or not read whole.
enum class PageError {
  kNone,
  kInvalidAddress,  // the line or the address is no address
  kNetwork,         // the load failed: name, connection, refused, ...
  kTimeout,         // no page, or no element for --wait-for, within --timeout
  kHttpError,       // a status of 400 or more; the views are read all the same
  kNotHtml,         // the document is XML or SVG
  kNoDocument,      // the load ended in no document (a download, ...)
  kPageCrashed,     // the page's process ended
  kWaitFor,         // the selector of --wait-for is none
  kDuplicate,       // its folder is an earlier page's
  kRobots,          // its host's robots.txt disallows it, under --robots
};
const char* PageErrorKind(PageError error);

// What --dump reports of a page.
struct PageRecord {
  std::optional<std::string> id;
  std::string url;          // as loaded, after completion; as given when it is none
  std::string final_url;    // of the document, after redirects; empty without one
  unsigned int status = 0;  // HTTP; 0 where there was none
  std::string mime_type;
  std::string charset;
  std::vector<ViewOutput> views;
  PageError error = PageError::kNone;
  std::string message;
  std::int64_t load_ms = 0;
  std::int64_t total_ms = 0;
  int attempts = 1;  // loads of the page, with --retries
  // How the page was read once it loaded: "load" (at its load event, or the
  // settle time after), "idle", "selector", "timeout"; empty if it was not.
  std::string settled;
  int requests_open = 0;  // of the page's requests, those not ended when it was read
  std::string folder;     // under --out
  // For --warc: the response as it came, where there was one.
  struct Received {
    std::string reason;  // the status's phrase
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };
  std::optional<Received> received;
};

// One line of JSON, ending with LF: the views' texts, or under --out the
// names of their files and the page's folder.
enum class RecordViews { kTexts, kFiles };
std::string RecordLine(const PageRecord& record, RecordViews views);

// Whether `line` is a record that RecordLine wrote, whole.
bool IsRecordLine(const std::string& line);

}  // namespace velliper
