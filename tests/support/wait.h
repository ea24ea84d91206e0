#pragma once

#include <chrono>
#include <functional>

namespace velliper::test {

using namespace std::chrono_literals;

// Runs the main context until `done` holds; false when `limit` passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s);

// Lets the main context run for `time`, where no condition can be waited on.
void RunFor(std::chrono::milliseconds time);

// Runs the main context until nothing is pending.
void DrainEvents();

// The longest the main loop went without turning, from construction on, as
// seen by a source that asks to run every few milliseconds.
class MainLoopWatch {
 public:
  MainLoopWatch();
  ~MainLoopWatch();
  MainLoopWatch(const MainLoopWatch&) = delete;
  MainLoopWatch& operator=(const MainLoopWatch&) = delete;

  std::chrono::milliseconds Longest() const;

 private:
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::duration longest_{};
  unsigned int source_ = 0;
};

}  // namespace velliper::test
