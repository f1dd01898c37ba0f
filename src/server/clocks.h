#pragma once

#include <chrono>
#include <functional>

#include "base/clock.h"

namespace koravent::server {

using MonotonicInstant = std::chrono::steady_clock::time_point;
using MonotonicClock = std::function<MonotonicInstant()>;

// The two clocks a server reads: the monotonic one for its windows (a room's join and rate windows;
// moving the computer's clock must not move them), the wall one for message times and last-seen
// times. Injected so tests are exact.
struct Clocks {
  MonotonicClock monotonic = [] { return std::chrono::steady_clock::now(); };
  SystemClock wall = real_system_clock();
};

}  // namespace koravent::server
