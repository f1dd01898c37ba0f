#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <string_view>

#include "lan_room/room_server_state.h"
#include "room/message_validation.h"
#include "room/replay_guard.h"

namespace koravent::lan_room {

using room::collect_item_id_set;
using room::kMaxAdjustmentMs;
using room::kMaxClockSkewMs;
using room::kMaxItemIdBytes;
using room::kMaxOperationalMessageChars;
using room::kMaxOrderedItems;
using room::kReplayGuardLimit;
using room::parse_room_decision;

// The frame checks of the LAN room's permission matrix.
bool room_message_well_formed(std::string_view session_id, std::string_view role,
                              const boost::json::value& message, std::uint64_t now_ms);

// Passes a frame from a connection of `role` when it is well formed and its message id is not
// remembered in this room (an unusable guard lock refuses). Remembers nothing: a frame still
// refused after this must not spend its id. Refusals are silent.
bool validate_room_message(const RoomServerState& state, std::string_view role,
                           const boost::json::value& message);

// Spends the message id of a frame being accepted in this room.
bool remember_message_id(const RoomServerState& state, std::string_view message_id);

}  // namespace koravent::lan_room
