/*
 * Decides whether a connection speaks for a frame's sender id, and turns a negative answer into
 * the frame's outcome. The first id that binds is kept on the connection, and later frames are
 * compared with it.
 */
#include "room/sender_binding.h"

namespace koravent::room {

SenderStanding bind_sender(DeviceBindings& bindings, RoomConnection& connection,
                           const std::string& sender) {
  if (connection.bound_device_id) {
    if (*connection.bound_device_id == sender) return SenderStanding::Speaks;
    return bindings.owned_elsewhere(sender, connection.role_token) ? SenderStanding::OtherLink
                                                                   : SenderStanding::OtherDevice;
  }
  if (!bindings.bind(sender, connection.role_token, connection.role, connection.control.lock())) {
    // The connection stays unbound here, so a later frame may still bind it with another id.
    return SenderStanding::OtherLink;
  }
  connection.bound_device_id = sender;
  return SenderStanding::Speaks;
}

std::optional<FrameOutcome> sender_refusal(SenderStanding standing) {
  switch (standing) {
    case SenderStanding::OtherLink:
      return FrameOutcome::Ignored;
    case SenderStanding::OtherDevice:
      return FrameOutcome::EndConnection;
    case SenderStanding::Speaks:
      break;
  }
  return std::nullopt;
}

}  // namespace koravent::room
