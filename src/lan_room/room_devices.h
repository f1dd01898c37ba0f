#pragma once

#include <boost/json/value.hpp>
#include <string>

#include "base/result.h"
#include "lan_room/collaboration_host.h"
#include "room/revocation_notice.h"

namespace koravent::lan_room {

// The running room's devices, connected or not, in the table's own order; an empty array when
// no local room runs.
Result<boost::json::value> list_collaboration_devices(CollaborationHost& host);

// Bars a device id from the room: remembers it, drops its entry, tells every connection with
// the "access-revoked" notice (room_control_message) and then closes the connections that speak
// for that id. A connection that speaks for it later is told at its first frame.
Result<boost::json::value> revoke_collaboration_device(CollaborationHost& host,
                                                       const std::string& device_id);

using room::room_control_message;

}  // namespace koravent::lan_room
