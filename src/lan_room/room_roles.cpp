/*
 * Binds the shared role check to one permission matrix, built from the protocol's permission
 * table.
 */
#include "lan_room/room_roles.h"

namespace koravent::lan_room {

const room::PermissionMatrix kLanPermissions{room::kProtocolPermissions};

bool role_permits_message(std::string_view role, std::string_view type) {
  return room::role_permits_message(kLanPermissions, role, type);
}

}  // namespace koravent::lan_room
