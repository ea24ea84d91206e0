#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/page_record.h"
#include "core/views.h"

namespace velliper {

// One job of a run, reading a page at a time: a web view of this process, or
// one of another process that reads for the run.
class PageJob {
 public:
  virtual ~PageJob() = default;

  // Loads `record.url` and hands the record, filled in with `views`, to
  // `done` from the main loop, once: whatever happens, within the timeout.
  virtual void Read(PageRecord record, std::function<void(PageRecord)> done,
                    std::vector<TExtractionView> views) = 0;

  // Asks the engine, on an empty page, whether it takes the selector of
  // --wait-for; `done` gets its message where it does not, or nothing.
  virtual void CheckSelector(std::function<void(std::optional<std::string> fault)> done) = 0;
};

}  // namespace velliper
