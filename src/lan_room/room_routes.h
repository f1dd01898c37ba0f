#pragma once

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "lan_room/room_server_state.h"
#include "room/room_link_texts.h"

namespace koravent::lan_room {

using room::kRoomExpiredText;
using room::kUnknownLinkText;

// The socket route's query: the PIN, given exactly once.
struct RoomJoinQuery {
  std::string pin;
};

// Reads `pin` from a form-encoded query ("+" and percent-escapes decoded); other names are
// ignored. Fails with "missing field `pin`" or "duplicate field `pin`".
Result<RoomJoinQuery> room_join_query_from_url(std::string_view query);

using RoomRouteAnswer = std::variant<HttpResponse, SocketUpgrade>;

// Answers one request of a room's server: "/health", "/join/{token}" and "/ws/{token}?pin=",
// with every check in its fixed order. `source` is the client's IPv4 address (for the PIN
// guessing limit). Reads the room's clock; changes nothing but the PIN attempt record.
RoomRouteAnswer route_room_request(const RoomServerState& state, const RoomRequest& request,
                                   std::uint32_t source);

}  // namespace koravent::lan_room
