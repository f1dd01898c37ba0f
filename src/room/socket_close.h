#pragma once

#include <cstdint>
#include <string_view>

namespace koravent::room {

// The close frame a server ends a socket with when it tells the device why: a code of its own
// (4000 to 4999) and a short reason. A page reads a close frame; a dropped connection it cannot
// tell from a lost network.
struct SocketClose {
  std::uint16_t code = 0;
  std::string_view reason;
};

// The link leads to no room any more: an unknown link, or a room that has ended. Final: clients
// stop reconnecting on it.
inline constexpr SocketClose kRoomUnavailable{4404, "room-unavailable"};

}  // namespace koravent::room
