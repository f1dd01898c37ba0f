#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "room/device_bindings.h"
#include "room/room_broadcast.h"
#include "room/room_rate_limit.h"

namespace koravent::room {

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
  // Told that its device is barred: it ends once the notice has gone out, and nothing it sends
  // meanwhile counts.
  bool revoked = false;
  std::weak_ptr<RevocableConnection> control;
  // The connection's own place on the room's broadcast: what it sends comes back to it there.
  const RoomBroadcast::Receiver* receiver = nullptr;
  // The connection's own recent frames, for a server that budgets each connection.
  RateWindow sent_frames;
};

enum class FrameOutcome {
  Ignored,        // not JSON, invalid, a repeat or another link's device id: dropped, the
                  // connection stays
  Accepted,       // recorded, queued as its type says and sent unchanged to its sender and to
                  // the sockets that read its type
  Revoked,        // from a barred device: the connection is told so and ends once the notice
                  // has gone out (revocation_notice.h); the frame has no effect
  EndConnection,  // too large, over the connection's budget, or a second device id on one
                  // connection
};

// What one server does with the frames of its room's sockets: the LAN room and the relay each
// have their own, around the same socket sessions.
class RoomFrameHandler {
 public:
  virtual ~RoomFrameHandler() = default;
  // Everything one text frame does to the room.
  virtual FrameOutcome handle_text_frame(RoomConnection& connection, const RoomText& text) = 0;
  // What the end of a connection undoes.
  virtual void end_connection(RoomConnection& connection) = 0;
  // The largest text frame the connection may send: a larger one ends it as soon as its bytes
  // pass this, before the rest is read.
  virtual std::size_t frame_limit() const { return kRoomFrameLimit; }
};

// Where a room's texts come from for a new socket: the pending queue it replays first and the
// broadcast it then follows, as the kind of reader its role is. Subscribing happens under the
// queue's lock.
struct RoomFeed {
  std::shared_ptr<PoisonableMutex<std::deque<RoomText>>> pending_queue;
  std::shared_ptr<RoomBroadcast> room_broadcast;
  Reader reader = Reader::viewer;
};

// A socket route accepted the request: the connection becomes a socket session of this link.
struct SocketUpgrade {
  std::string token;
  std::string role;
};

}  // namespace koravent::room
