#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "room/room_frame_handler.h"
#include "server/clocks.h"
#include "services/relay/relay_room.h"
#include "services/relay/socket_places.h"

namespace koravent::relay {

// The frames of one relay socket. They take the LAN room's path (size by role, this socket's
// budget, JSON, validation against the relay's matrix with the room id as `sessionId`, one
// device id per socket and ids owned by their link, the replay guard); then a snapshot request
// goes to the operator only, a heartbeat is acknowledged to its sender alone, the operator's
// "session-ended" ends the room, and everything else goes to the pending queue, its sender and
// the sockets that read its type. Nothing of an ended room's frames is taken. It holds the
// socket's place in the room (and a viewer's or team socket's among the relay's) and gives it
// back when the socket ends, at the latest when it is destroyed.
class RelaySocketHandler final : public room::RoomFrameHandler {
 public:
  RelaySocketHandler(std::shared_ptr<RelayRoom> room, std::uint64_t socket, std::string role,
                     server::Clocks clocks, SocketPlaces::Place relay_place = {});
  ~RelaySocketHandler() override;

  room::FrameOutcome handle_text_frame(room::RoomConnection& connection,
                                       const room::RoomText& text) override;
  void end_connection(room::RoomConnection& connection) override;
  std::size_t frame_limit() const override;

 private:
  void leave() noexcept;

  std::shared_ptr<RelayRoom> room_;
  std::uint64_t socket_;
  std::string rate_key_;
  std::string role_;
  server::Clocks clocks_;
  SocketPlaces::Place relay_place_;
};

}  // namespace koravent::relay
