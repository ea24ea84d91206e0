/*
 * Turns load events into a ready state from 0 to 4, each event setting the number outright
 * whatever it was before, and turns such a number into its status-line text.
 */
#include "core/ready_state.h"

#include <array>

namespace velliper {

void ReadyStateTracker::OnLoadEvent(LoadEvent event) {
  switch (event) {
    case LoadEvent::kStarted:
    case LoadEvent::kRedirected:
      value_ = 1;
      break;
    case LoadEvent::kLoaded:
      value_ = 2;
      break;
    case LoadEvent::kCommitted:
      value_ = 3;
      break;
    case LoadEvent::kFinished:
      value_ = 4;
      break;
  }
}

std::string ReadyStateText(int ready_state) {
  static constexpr std::array<const char*, 5> kTexts = {"Uninitialized", "Loading...", "Loaded",
                                                        "Communicating...", "Done"};
  // Checked before the cast, which would turn a negative state into a huge index.
  if (ready_state < 0 || ready_state >= static_cast<int>(kTexts.size())) return {};
  return kTexts[static_cast<std::size_t>(ready_state)];
}

}  // namespace velliper
