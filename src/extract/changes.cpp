#include "extract/changes.h"

#include <optional>
#include <string>
#include <utility>

#include "extract/markup_format.h"
#include "text/line_diff.h"

namespace velliper {

ElementView ChangesViewOf(RootRead parsed, RootRead live) {
  // A side that is no document is the view's outcome, as that side's.
  if (parsed.status != RootRead::Status::kOk)
    return ElementViewOf(evChanges, std::move(parsed), false);
  if (live.status != RootRead::Status::kOk) return ElementViewOf(evChanges, std::move(live), false);
  const std::optional<std::string> diff = UnifiedDiff(
      FormatMarkup(parsed.text), FormatMarkup(live.text), "parsed", "live", kMostChangedLines);
  if (!diff) return {ElementView::Outcome::kLine, kTooManyChanges};
  std::string text = *diff;
  // The pane's line ends; no line after the last.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return {ElementView::Outcome::kLine, std::move(text)};
}

}  // namespace velliper
