#pragma once

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "collaboration/room_server_state.h"

namespace koravent::collaboration {

inline constexpr std::int64_t kMaxClockSkewMs = 300'000;
inline constexpr std::int64_t kMaxAdjustmentMs = 3'600'000;
inline constexpr std::size_t kMaxOperationalMessageChars = 280;
inline constexpr std::size_t kMaxOrderedItems = 100;
inline constexpr std::size_t kMaxItemIdBytes = 128;
inline constexpr std::size_t kReplayGuardLimit = 4'096;

// Exactly "approve", "decline" or "counter".
bool parse_room_decision(std::string_view text);

// The distinct strings of the array; other elements are skipped.
std::unordered_set<std::string_view> collect_item_id_set(const boost::json::array& items);

// The checks that read only the frame: envelope, clock, role permission and payload rules.
// `now_ms` is the server's clock in epoch milliseconds.
bool room_message_well_formed(std::string_view session_id, std::string_view role,
                              const boost::json::value& message, std::uint64_t now_ms);

// Passes a frame from a connection of `role` when it is well formed and its message id is not
// remembered in this room (an unusable guard lock refuses). Remembers nothing: a frame still
// refused after this must not spend its id. Refusals are silent.
bool validate_room_message(const RoomServerState& state, std::string_view role,
                           const boost::json::value& message);

// Spends the message id of a frame being accepted; false when the id is remembered already or
// the guard's lock is unusable. The guard forgets everything once it holds 4,096 ids.
bool remember_message_id(const RoomServerState& state, std::string_view message_id);

}  // namespace koravent::collaboration
