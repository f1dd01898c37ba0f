#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/poisonable_mutex.h"
#include "lan_room/device_table.h"
#include "lan_room/pin_attempt_limiter.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {

inline constexpr std::chrono::seconds kRoomJoinWindow{43'200};

// Role token to role text; exactly four entries, read-only once built.
using RoleTokens = std::map<std::string, std::string, std::less<>>;

// The state of one local room. Copies share everything that changes, so every route handler
// and socket session works on the same sets, maps, queue and channel as the stored room.
struct RoomServerState {
  std::string session_id;
  std::shared_ptr<const RoleTokens> role_tokens;
  std::shared_ptr<RoomBroadcast> room_broadcast;
  std::shared_ptr<ReplayGuard> seen_message_ids;
  std::shared_ptr<PoisonableMutex<RateLimitWindows>> rate_limit_windows;
  MonotonicInstant expires_at;
  std::string room_pin;
  std::shared_ptr<PoisonableMutex<DeviceTable>> device_table;
  std::shared_ptr<PoisonableMutex<std::unordered_set<std::string>>> revoked_device_ids;
  std::shared_ptr<PoisonableMutex<std::deque<RoomText>>> pending_queue;

  // Which link owns which device id, and which live connections speak for it, so revocation
  // can close them.
  std::shared_ptr<DeviceBindings> device_bindings;
  // Failed socket joins per source address.
  std::shared_ptr<PinAttemptLimiter> pin_attempts;
  std::shared_ptr<const Clocks> clocks;
};

// A fresh room's state: empty collections, a channel with no receiver, and a join window of
// 43,200 seconds from now by the monotonic clock.
RoomServerState make_room_server_state(const RoomCredentials& credentials, Clocks clocks);

}  // namespace koravent::lan_room
