#pragma once

#include <string>

#include "room/room_frame_handler.h"
#include "server/clocks.h"

namespace koravent::room {

// The room's own word that a device id is barred, not an envelope:
// {"deviceId":…,"dravemil":"control","type":"access-revoked"}, compact, keys in that order. The
// desktop's clients ignore it; the join page whose device it names shows "Access revoked" and
// tries no more.
std::string room_control_message(const std::string& device_id);

// A barred device spoke on `connection`: the notice goes to that connection alone (its own
// place on the room's broadcast), the connection ends once it has gone out, and nothing it sends
// meanwhile counts. So a page reloaded after its revocation, or one that was away when it came,
// learns it at its first frame instead of seeing a silently lost connection.
FrameOutcome tell_revoked(RoomBroadcast& broadcast, RoomConnection& connection,
                          const std::string& device_id, server::MonotonicInstant now);

}  // namespace koravent::room
