#pragma once

#include <string>

#include "collaboration/room_server_state.h"

namespace koravent::collaboration {

inline constexpr std::size_t kFramesPerWindow = 30;
inline constexpr std::chrono::seconds kRateWindow{10};

// One budget per role link: at most 30 frames in any 10 seconds. Allows and counts the frame,
// or refuses it without counting. An unusable lock refuses.
bool check_rate_limit(PoisonableMutex<RateLimitWindows>& windows, const std::string& key,
                      MonotonicInstant now);

}  // namespace koravent::collaboration
