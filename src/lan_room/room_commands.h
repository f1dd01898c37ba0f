#pragma once

#include <boost/json/value.hpp>

#include "base/result.h"
#include "lan_room/collaboration_host.h"

namespace koravent::lan_room {

// The room's descriptor: of the running room while its join window is open, or of a new one
// started now (a room past its window is stopped first). Runs on the runtime: binding the
// listener and probing the network are done here.
Result<boost::json::value> start_collaboration_room(CollaborationHost& host);

// The running room's descriptor, or null.
Result<boost::json::value> get_collaboration_room(CollaborationHost& host);

// Stops and forgets the running room (null also when there is none). Its server and every
// connection of the room close; a start still under way answers "no collaboration room".
Result<boost::json::value> stop_collaboration_room(CollaborationHost& host);

}  // namespace koravent::lan_room
