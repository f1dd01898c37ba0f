/*
 * Answers permission questions for this server from one constant matrix, built from the room
 * library's protocol permissions.
 */
#include "collaboration/room_roles.h"

namespace koravent::collaboration {

const room::PermissionMatrix kLanPermissions{room::kProtocolPermissions};

bool role_permits_message(std::string_view role, std::string_view type) {
  return room::role_permits_message(kLanPermissions, role, type);
}

}  // namespace koravent::collaboration
