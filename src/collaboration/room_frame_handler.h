#pragma once

#include <memory>
#include <optional>
#include <string>

#include "collaboration/room_server_state.h"

namespace koravent::collaboration {

inline constexpr std::size_t kRoomFrameLimit = 32'768;

// One socket connection as frame handling sees it.
struct RoomConnection {
  std::string role_token;
  std::string role;
  // The device id this connection speaks for, fixed by its first accepted frame.
  std::optional<std::string> bound_device_id;
  std::weak_ptr<RevocableConnection> control;
};

enum class FrameOutcome {
  Ignored,        // not JSON, invalid or a repeat: dropped, the connection stays
  Accepted,       // recorded, queued as its type says and broadcast unchanged
  EndConnection,  // too large, over the link's budget, or from a revoked or foreign device
};

// Everything one text frame does to the room, in order: size limit, the link's rate limit,
// JSON, validation, the connection's device binding, revocation, the device table, and then
// the pending queue and the broadcast together, so that a connection joining meanwhile gets
// the frame exactly once, by replay or by broadcast.
FrameOutcome handle_room_text_frame(const RoomServerState& state, RoomConnection& connection,
                                    const RoomText& text);

}  // namespace koravent::collaboration
