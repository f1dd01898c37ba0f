#include "room/room_rate_limit.h"

namespace koravent::room {

bool check_rate_limit(PoisonableMutex<RateLimitWindows>& windows, const std::string& key,
                      MonotonicInstant now, RateBudget budget) {
  auto locked = windows.lock();
  if (!locked) return false;
  auto& instants = (*locked)[key];
  // An instant exactly one window old still counts.
  while (!instants.empty() && now - instants.front() > budget.window) instants.pop_front();
  if (instants.size() >= budget.frames) return false;
  instants.push_back(now);
  return true;
}

}  // namespace koravent::room
