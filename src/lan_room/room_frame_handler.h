#pragma once

#include <memory>
#include <optional>
#include <string>

#include "lan_room/room_server_state.h"
#include "room/room_frame_handler.h"
#include "room/room_rate_limit.h"

namespace koravent::lan_room {

// Each connection may send 30 frames in any 10 seconds; its 31st ends it.
inline constexpr room::RateBudget kLanConnectionBudget{30, std::chrono::seconds(10)};
// All connections of one role link together (the desktop's own sockets, every screen behind
// one observer link) may send 300 frames in any 10 seconds. A frame over that is dropped
// rather than ending its connection, so a busy link never disconnects the operator.
inline constexpr room::RateBudget kLanLinkCeiling{300, std::chrono::seconds(10)};

// Everything one text frame does to the room, in order: size limit, the connection's budget,
// the link's ceiling, JSON, validation, the device's link and the connection's device,
// revocation (a barred device is told so, room::tell_revoked), spending the message id, the device
// table, and then the pending queue and the broadcast together, so that a connection joining
// meanwhile gets the frame exactly once, by replay or by broadcast. The broadcast takes it to its
// sender and to the sockets that read its type (frame_readers.h).
FrameOutcome handle_room_text_frame(const RoomServerState& state, RoomConnection& connection,
                                    const RoomText& text);

// What the end of a connection undoes: its hold on its device id and its count in the device
// table (the entry itself stays).
void end_room_connection(const RoomServerState& state, RoomConnection& connection);

// The two above for the socket sessions of one LAN room.
std::shared_ptr<room::RoomFrameHandler> make_lan_frame_handler(RoomServerState state);

// The texts a new socket of the role replays and follows.
room::RoomFeed lan_room_feed(const RoomServerState& state, std::string_view role);

}  // namespace koravent::lan_room
