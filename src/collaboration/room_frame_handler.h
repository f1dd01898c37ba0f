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
  // The device id this connection speaks for, fixed by its first valid frame with an id that
  // its link may use.
  std::optional<std::string> bound_device_id;
  // Whether this connection counts as one of its device's in the device table.
  bool listed = false;
  std::weak_ptr<RevocableConnection> control;
};

enum class FrameOutcome {
  Ignored,        // not JSON, invalid, a repeat or another link's device id: dropped, the
                  // connection stays
  Accepted,       // recorded, queued as its type says and broadcast unchanged
  EndConnection,  // too large, over the link's budget, from a revoked device, or a second
                  // device id on one connection
};

// Everything one text frame does to the room, in order: size limit, the link's rate limit,
// JSON, validation, the device's link and the connection's device, revocation, spending the
// message id, the device table, and then the pending queue and the broadcast together, so that
// a connection joining meanwhile gets the frame exactly once, by replay or by broadcast.
FrameOutcome handle_room_text_frame(const RoomServerState& state, RoomConnection& connection,
                                    const RoomText& text);

// What the end of a connection undoes: its hold on its device id and its count in the device
// table (the entry itself stays).
void end_room_connection(const RoomServerState& state, RoomConnection& connection);

}  // namespace koravent::collaboration
