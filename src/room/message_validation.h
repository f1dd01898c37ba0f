#pragma once

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "room/room_roles.h"

namespace koravent::room {

inline constexpr std::int64_t kMaxClockSkewMs = 300'000;
inline constexpr std::int64_t kMaxAdjustmentMs = 3'600'000;
inline constexpr std::size_t kMaxOperationalMessageChars = 280;
inline constexpr std::size_t kMaxOrderedItems = 100;
inline constexpr std::size_t kMaxItemIdBytes = 128;

// Exactly "approve", "decline" or "counter".
bool parse_room_decision(std::string_view text);

// The distinct strings of the array; other elements are skipped.
std::unordered_set<std::string_view> collect_item_id_set(const boost::json::array& items);

// The checks that read only the frame: envelope, clock, the role's permission in the server's
// matrix and payload rules. `now_ms` is the server's clock in epoch milliseconds.
bool room_message_well_formed(std::string_view session_id, std::string_view role,
                              const boost::json::value& message, std::uint64_t now_ms,
                              PermissionMatrix permissions);

}  // namespace koravent::room
