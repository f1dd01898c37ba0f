/*
 * Keeps, per key, the times of accepted frames in order, so expired ones leave from the front.
 */
#include "collaboration/room_rate_limit.h"

namespace koravent::collaboration {

bool check_rate_limit(PoisonableMutex<RateLimitWindows>& windows, const std::string& key,
                      MonotonicInstant now) {
  auto locked = windows.lock();
  if (!locked) return false;
  auto& instants = (*locked)[key];
  // An instant exactly 10 seconds old still counts.
  while (!instants.empty() && now - instants.front() > kRateWindow) instants.pop_front();
  // A refused frame leaves no instant behind, so retrying does not prolong the wait.
  if (instants.size() >= kFramesPerWindow) return false;
  instants.push_back(now);
  return true;
}

}  // namespace koravent::collaboration
