#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lan_room/room_descriptor.h"

namespace koravent::lan_room {

// The relay's answer for a created room.
struct RelayRoomDescriptor {
  std::string room_id;
  std::uint64_t expires_in_seconds = 0;
  std::string media_url;
  std::string protocol_url;
  std::string pastor_url;
  std::string observer_url;
  std::string media_socket_url;
};

// Skipped values may nest, but not without bound.
inline constexpr std::size_t kRelayAnswerMaxDepth = 128;

// Reads the relay's answer strictly: an object with the seven keys once each (others skipped),
// or an array of the seven values in field order; strings taken as they are, expiresInSeconds
// an unsigned integer literal; only white space after it. Nothing otherwise.
std::optional<RelayRoomDescriptor> relay_room_descriptor_from_json(std::string_view text);

// The page's descriptor of a cloud room: no port and no PIN, the relay address as the page gave
// it, the relay's links and lifetime unchanged.
RoomDescriptor cloud_room_descriptor(RelayRoomDescriptor relay, std::string relay_url);

}  // namespace koravent::lan_room
