/*
 * Scans the matrix for the message type and then picks the role's column; the first row with that
 * type decides alone.
 */
#include "room/room_roles.h"

namespace koravent::room {

bool role_permits_message(PermissionMatrix matrix, std::string_view role, std::string_view type) {
  for (const auto& row : matrix) {
    if (row.type != type) continue;
    if (role == kMediaRole) return row.media;
    if (role == kPastorRole) return row.pastor;
    if (role == kProtocolRole) return row.protocol;
    if (role == kObserverRole) return row.observer;
    return false;
  }
  return false;
}

}  // namespace koravent::room
