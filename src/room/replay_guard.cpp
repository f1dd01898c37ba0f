#include "room/replay_guard.h"

namespace koravent::room {

bool message_id_fresh(ReplayGuard& guard, std::string_view message_id) {
  auto seen = guard.lock();
  if (!seen) return false;
  // A full guard is emptied by the next id it remembers, so nothing in it counts any more.
  return seen->size() >= kReplayGuardLimit || !seen->contains(std::string(message_id));
}

bool remember_message_id(ReplayGuard& guard, std::string_view message_id) {
  auto seen = guard.lock();
  if (!seen) return false;
  if (seen->size() >= kReplayGuardLimit) seen->clear();
  return seen->emplace(message_id).second;
}

}  // namespace koravent::room
