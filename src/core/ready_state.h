#pragma once

#include <string>

namespace velliper {

// The engine's load events, in the order the engine reports them. The engine
// has no event of its own for kLoaded (ready state 2, "Loaded"); none is
// produced today, and the state is kept for an engine that reports one.
enum class LoadEvent { kStarted, kRedirected, kCommitted, kLoaded, kFinished };

// The document's ready state (0 to 4) derived from the load events.
class ReadyStateTracker {
 public:
  void OnLoadEvent(LoadEvent event);
  int value() const { return value_; }

 private:
  int value_ = 0;
};

// The status-line text of a ready state; the empty text outside 0 to 4.
std::string ReadyStateText(int ready_state);

}  // namespace velliper
