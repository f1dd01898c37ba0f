/*
 * Keeps a sliding window of send instants per key; the keyed form holds the lock while the plain
 * form updates that key's window.
 */
#include "room/room_rate_limit.h"

namespace koravent::room {

bool check_rate_limit(PoisonableMutex<RateLimitWindows>& windows, const std::string& key,
                      server::MonotonicInstant now, RateBudget budget) {
  auto locked = windows.lock();
  if (!locked) return false;
  // A key not seen before starts here with an empty window.
  return spend_rate_budget((*locked)[key], now, budget);
}

bool spend_rate_budget(RateWindow& window, server::MonotonicInstant now, RateBudget budget) {
  // An instant exactly one window old still counts.
  while (!window.empty() && now - window.front() > budget.window) window.pop_front();
  if (window.size() >= budget.frames) return false;
  window.push_back(now);
  return true;
}

}  // namespace koravent::room
