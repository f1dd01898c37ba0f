#pragma once

#include <boost/asio/ip/address_v4.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <string>

#include "lan_room/shared_room.h"

namespace koravent::lan_room {

// What the room commands answer the page: the room's transport, its links and its PIN.
struct RoomDescriptor {
  std::string transport;
  std::string session_id;
  std::uint16_t port = 0;
  std::string local_address;
  std::string media_url;
  std::string protocol_url;
  std::string pastor_url;
  std::string observer_url;
  std::uint64_t expires_in_seconds = 0;
  std::string pin;
  std::string media_socket_url;
};

// A local room's descriptor: its links name the LAN address and the port; the join window is
// always given as its full length, 43,200 seconds.
RoomDescriptor make_local_room_descriptor(const boost::asio::ip::address_v4& lan_address,
                                          std::uint16_t port, const RoomCredentials& credentials);

// The eleven keys in their fixed order; port and expiresInSeconds as integers.
boost::json::value to_json(const RoomDescriptor& descriptor);

}  // namespace koravent::lan_room
