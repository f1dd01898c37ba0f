#pragma once

#include <optional>

#include "room/room_http.h"

namespace koravent::room {

// Why a socket route's request is not a WebSocket opening handshake (400, or 426 for another
// protocol version), checked by hand in the WebSocket library's own order, so that the
// library's accept never refuses a request that already passed the server's checks. Nothing
// when it is one.
std::optional<server::HttpResponse> handshake_refusal(const RoomRequest& request);

}  // namespace koravent::room
