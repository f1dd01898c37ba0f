#pragma once

#include <optional>
#include <string>

#include "room/room_frame_handler.h"

namespace koravent::room {

// Whether a connection may speak for a frame's sender.
enum class SenderStanding {
  Speaks,       // the connection's device, bound now or before
  OtherLink,    // the id belongs to another link, or the room keeps no more ids the link may
                // take: the frame is refused, the connection stays
  OtherDevice,  // a second id on one connection: it ends
};

// An id belongs to the link of its first accepted frame, so another link's frame with it is
// refused and leaves the connection as it was; a connection speaks for one device, so a frame
// with a second id ends it.
SenderStanding bind_sender(DeviceBindings& bindings, RoomConnection& connection,
                           const std::string& sender);

// What the frame comes to when the connection may not speak for its sender; nothing when it
// may.
std::optional<FrameOutcome> sender_refusal(SenderStanding standing);

}  // namespace koravent::room
