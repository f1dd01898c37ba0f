#pragma once

#include <string_view>

#include "room/room_broadcast.h"

namespace koravent::room {

// The kind of reader a socket of the role is.
Reader reader_of_role(std::string_view role);

// The sockets that read a message of the type: snapshots and the end of a room reach everyone;
// decisions and team messages the operator and the team, whose phones show them; requests, and
// asks for a snapshot, only the operator, who answers them; a heartbeat nobody but its sender.
// An accepted frame also goes back to its sender, whatever it is.
Readers readers_of_type(std::string_view type);

}  // namespace koravent::room
