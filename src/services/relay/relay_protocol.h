#pragma once

#include <string_view>

#include "room/room_rate_limit.h"
#include "room/room_roles.h"

namespace koravent::relay {

// The protocol's matrix plus "session-ended", with which the operator ends a relay room.
extern const room::PermissionMatrix kRelayPermissions;

// Per socket, not per link: many screens share the observer link. The operator's socket
// carries snapshots and answers, so it gets four times the others' budget.
room::RateBudget relay_rate_budget(std::string_view role);

}  // namespace koravent::relay
