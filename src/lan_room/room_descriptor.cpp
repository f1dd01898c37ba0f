/*
 * Builds a LAN room's descriptor from its address, port and credentials, and turns a descriptor of
 * either transport into JSON for the page. The links share one host and port and differ in the
 * token at their end. The JSON step copies the fields as they stand, PIN included.
 */
#include "lan_room/room_descriptor.h"

#include <boost/json/object.hpp>

namespace koravent::lan_room {

RoomDescriptor make_local_room_descriptor(const boost::asio::ip::address_v4& lan_address,
                                          std::uint16_t port, const RoomCredentials& credentials) {
  // A bare colon is enough between address and port because the address is IPv4; an IPv6 one would
  // need brackets.
  const std::string host = lan_address.to_string() + ":" + std::to_string(port);
  const std::string join = "http://" + host + "/join/";
  RoomDescriptor descriptor;
  descriptor.transport = "local";
  descriptor.session_id = credentials.session_id;
  descriptor.port = port;
  descriptor.local_address = "http://" + host;
  descriptor.media_url = join + credentials.media_token;
  descriptor.protocol_url = join + credentials.protocol_token;
  descriptor.pastor_url = join + credentials.pastor_token;
  descriptor.observer_url = join + credentials.observer_token;
  // 12 hours of 3,600 seconds. It is a fixed length and not the time left, so a stored descriptor
  // answered again later does not count down.
  descriptor.expires_in_seconds = 43'200;
  descriptor.pin = credentials.pin;
  // The one link here that carries the PIN as well as a token; the join links leave it out.
  descriptor.media_socket_url =
      "ws://" + host + "/ws/" + credentials.media_token + "?pin=" + credentials.pin;
  return descriptor;
}

boost::json::value to_json(const RoomDescriptor& descriptor) {
  boost::json::object object;
  // Boost.JSON objects keep insertion order, so the order of the calls below is the order of the
  // keys.
  object.reserve(11);
  object.emplace("transport", descriptor.transport);
  object.emplace("sessionId", descriptor.session_id);
  object.emplace("port", descriptor.port);
  object.emplace("localAddress", descriptor.local_address);
  object.emplace("mediaUrl", descriptor.media_url);
  object.emplace("protocolUrl", descriptor.protocol_url);
  object.emplace("pastorUrl", descriptor.pastor_url);
  object.emplace("observerUrl", descriptor.observer_url);
  object.emplace("expiresInSeconds", descriptor.expires_in_seconds);
  object.emplace("pin", descriptor.pin);
  object.emplace("mediaSocketUrl", descriptor.media_socket_url);
  return object;
}

}  // namespace koravent::lan_room
