#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/poisonable_mutex.h"

namespace koravent::room {

inline constexpr std::size_t kReplayGuardLimit = 4'096;

// The message ids a room has accepted. It forgets everything once it holds 4,096 ids.
using ReplayGuard = PoisonableMutex<std::unordered_set<std::string>>;

// Whether the id is not remembered (an unusable lock refuses). Remembers nothing.
bool message_id_fresh(ReplayGuard& guard, std::string_view message_id);

// Spends the message id of a frame being accepted; false when the id is remembered already or
// the guard's lock is unusable.
bool remember_message_id(ReplayGuard& guard, std::string_view message_id);

}  // namespace koravent::room
