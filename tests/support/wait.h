#pragma once

#include <chrono>
#include <functional>

namespace velliper::test {

using namespace std::chrono_literals;

// Runs the main context until `done` holds; false when `limit` passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s);

// Runs the main context until nothing is pending.
void DrainEvents();

}  // namespace velliper::test
