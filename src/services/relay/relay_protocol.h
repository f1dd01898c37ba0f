#pragma once

#include <cstddef>
#include <string_view>

#include "room/room_rate_limit.h"
#include "room/room_roles.h"

namespace koravent::relay {

// The protocol's matrix plus "session-ended", with which the operator ends a relay room.
extern const room::PermissionMatrix kRelayPermissions;

// Per socket, not per link: many screens share the observer link. The operator's socket
// carries snapshots and answers, so it gets four times the others' budget.
room::RateBudget relay_rate_budget(std::string_view role);

// What a viewer may send (a heartbeat, a snapshot request) takes a few hundred bytes: its
// frames may take 1 KiB. The operator's and the team's take the room's 32,768.
inline constexpr std::size_t kViewerFrameLimit = 1'024;

// The largest frame a socket whose frames are checked as `role`'s may send; a larger one ends
// it.
std::size_t relay_frame_limit(std::string_view role);

}  // namespace koravent::relay
