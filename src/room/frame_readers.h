#pragma once

#include <boost/json/object.hpp>
#include <deque>
#include <string_view>

#include "base/poisonable_mutex.h"
#include "room/room_broadcast.h"
#include "server/clocks.h"

namespace koravent::room {

// The kind of reader a socket of the role is.
Reader reader_of_role(std::string_view role);

// The sockets that read a message of the type: snapshots and the end of a room reach everyone;
// decisions and team messages the operator and the team, whose phones show them; requests, and
// asks for a snapshot, only the operator, who answers them; a heartbeat nobody but its sender.
// An accepted frame also goes back to its sender, whatever it is. Only live frames are sorted
// so: a new socket's replay of the pending queue (requests and team messages) reaches it
// whatever its role, viewers included.
Readers readers_of_type(std::string_view type);

// Passes an accepted frame on: the pending queue takes what it keeps of it, then the frame goes
// to the sockets that read its type and back to `sender`. Sent while the queue is held, so a
// socket subscribing meanwhile gets it exactly once, by replay or by broadcast. With the queue
// unusable it is only sent.
void pass_on(PoisonableMutex<std::deque<RoomText>>& pending_queue, RoomBroadcast& broadcast,
             const RoomText& text, std::string_view type, const boost::json::object& payload,
             server::MonotonicInstant now, const RoomBroadcast::Receiver* sender);

}  // namespace koravent::room
