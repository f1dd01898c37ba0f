/*
 * Builds a new room's state from its credentials and clocks, giving each shared part a heap object
 * of its own that later copies of the state will point to.
 */
#include "lan_room/room_server_state.h"

#include "lan_room/room_roles.h"

namespace koravent::lan_room {

RoomServerState make_room_server_state(const RoomCredentials& credentials, Clocks clocks) {
  auto tokens = std::make_shared<RoleTokens>();
  // emplace keeps the first entry for a key: were two tokens equal, the earlier role here would
  // win and the map would hold fewer than four.
  tokens->emplace(credentials.media_token, kMediaRole);
  tokens->emplace(credentials.protocol_token, kProtocolRole);
  tokens->emplace(credentials.pastor_token, kPastorRole);
  tokens->emplace(credentials.observer_token, kObserverRole);

  RoomServerState state;
  state.session_id = credentials.session_id;
  state.role_tokens = std::move(tokens);
  state.room_broadcast = std::make_shared<RoomBroadcast>();
  state.seen_message_ids = std::make_shared<ReplayGuard>();
  state.rate_limit_windows = std::make_shared<PoisonableMutex<RateLimitWindows>>();
  // Has to run before `clocks` is moved from below, or it would read a moved-from object.
  state.expires_at = clocks.monotonic() + kRoomJoinWindow;
  state.room_pin = credentials.pin;
  state.device_table = std::make_shared<PoisonableMutex<DeviceTable>>();
  state.revoked_device_ids = std::make_shared<PoisonableMutex<std::unordered_set<std::string>>>();
  state.pending_queue = std::make_shared<PoisonableMutex<std::deque<RoomText>>>();
  state.device_bindings = std::make_shared<DeviceBindings>();
  state.pin_attempts = std::make_shared<PinAttemptLimiter>();
  state.clocks = std::make_shared<const Clocks>(std::move(clocks));
  return state;
}

}  // namespace koravent::lan_room
