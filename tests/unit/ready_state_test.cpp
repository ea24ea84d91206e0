/*
 * Tests that ReadyStateTracker turns a sequence of load events into a state number, and that
 * ReadyStateText names the numbers 0 to 4 and gives an empty text for others. The numbers do not
 * rise in the order of the events: a start gives 1, a commit 3, loaded 2 and the finish 4.
 */
#include "core/ready_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace velliper {
namespace {

using E = LoadEvent;

TEST(ReadyStateTracker, FollowsTheLoadEvents) {
  struct Case {
    std::vector<LoadEvent> events;
    int state;
  } cases[] = {
      {{}, 0},
      {{E::kStarted}, 1},
      {{E::kStarted, E::kRedirected}, 1},
      {{E::kStarted, E::kCommitted}, 3},
      {{E::kStarted, E::kCommitted, E::kLoaded}, 2},
      {{E::kStarted, E::kCommitted, E::kFinished}, 4},
      {{E::kStarted, E::kRedirected, E::kCommitted, E::kFinished}, 4},
      // A failed load finishes without committing.
      {{E::kStarted, E::kFinished}, 4},
      // A new load begins before the old one finished.
      {{E::kStarted, E::kCommitted, E::kStarted}, 1},
      {{E::kStarted, E::kCommitted, E::kFinished, E::kStarted, E::kCommitted}, 3},
  };
  for (const Case& c : cases) {
    // A new tracker for each case, because the state depends on the events before it: a second
    // start takes it from 3 back to 1.
    ReadyStateTracker tracker;
    for (LoadEvent e : c.events) tracker.OnLoadEvent(e);
    EXPECT_EQ(tracker.value(), c.state) << "after " << c.events.size() << " events";
  }
}

TEST(ReadyStateText, NamesEachStateAndNothingElse) {
  struct Case {
    int state;
    const char* text;
  } cases[] = {
      {0, "Uninitialized"}, {1, "Loading..."}, {2, "Loaded"}, {3, "Communicating..."},
      {4, "Done"},          {5, ""},           {-1, ""},      {1000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadyStateText(c.state), c.text) << c.state;
}

}  // namespace
}  // namespace velliper
