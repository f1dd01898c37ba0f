#pragma once

#include <boost/json/object.hpp>
#include <chrono>
#include <string>
#include <string_view>

#include "room/room_ids.h"

namespace koravent::relay {

// How long a relay room lives from its creation.
inline constexpr std::chrono::seconds kRelayRoomLifetime{43'200};

// The socket address of a link base: http becomes ws, https becomes wss.
std::string socket_base(std::string_view public_url);

// The answer to a room's creation, the seven keys the desktop reads: the role links lead to the
// viewer page of each token under `public_url`; the observer's link also names the room, as a
// query parameter, so pages may add parameters of their own after it; the media socket is the
// operator's own way in.
boost::json::object relay_room_descriptor(std::string_view room_id,
                                          const room::RoomCredentials& credentials,
                                          std::string_view public_url);

}  // namespace koravent::relay
