#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "base/poisonable_mutex.h"
#include "server/clocks.h"

namespace koravent::room {

// How many frames one key may send in any window of the given length.
struct RateBudget {
  std::size_t frames = 30;
  std::chrono::seconds window{10};
};

// The instants of the frames one key has sent within the last window, oldest first.
using RateWindow = std::deque<server::MonotonicInstant>;

// The instants of the frames counted per key (a role link on the LAN, a socket on the relay).
using RateLimitWindows = std::unordered_map<std::string, RateWindow>;

// Allows and counts the frame of `key`, or refuses it without counting when the key has spent
// its budget. An unusable lock refuses.
bool check_rate_limit(PoisonableMutex<RateLimitWindows>& windows, const std::string& key,
                      server::MonotonicInstant now, RateBudget budget);

// The same for a window that only its caller touches, such as one connection's own.
bool spend_rate_budget(RateWindow& window, server::MonotonicInstant now, RateBudget budget);

}  // namespace koravent::room
