#pragma once

#include <string_view>

#include "room/room_roles.h"

namespace koravent::lan_room {

using room::kMediaRole;
using room::kObserverRole;
using room::kPastorRole;
using room::kProtocolRole;

// The LAN room's permission matrix.
extern const room::PermissionMatrix kLanPermissions;

// Whether a connection of `role` may send a message of `type` in a LAN room.
bool role_permits_message(std::string_view role, std::string_view type);

}  // namespace koravent::lan_room
