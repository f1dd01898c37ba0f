/*
 * Builds the answer to a room's creation by joining the public address, fixed paths and the room's
 * tokens. Nothing is escaped or normalised, so a base ending in a slash would give a double one.
 */
#include "services/relay/relay_descriptor.h"

namespace koravent::relay {
namespace {

std::string join_link(std::string_view public_url, std::string_view token) {
  std::string link(public_url);
  link += "/join/";
  link += token;
  return link;
}

}  // namespace

// Cutting the four letters of "http" leaves the "s" of https in place: "https:" becomes "s:" and
// then "wss:", while "http:" becomes "ws:". A base shorter than four characters would throw.
std::string socket_base(std::string_view public_url) {
  // The link base is checked at start-up to be http or https.
  return "ws" + std::string(public_url.substr(4));
}

boost::json::object relay_room_descriptor(std::string_view room_id,
                                          const room::RoomCredentials& credentials,
                                          std::string_view public_url) {
  boost::json::object descriptor;
  descriptor["roomId"] = room_id;
  descriptor["expiresInSeconds"] = kRelayRoomLifetime.count();
  descriptor["mediaUrl"] = join_link(public_url, credentials.media_token);
  descriptor["protocolUrl"] = join_link(public_url, credentials.protocol_token);
  descriptor["pastorUrl"] = join_link(public_url, credentials.pastor_token);
  descriptor["observerUrl"] =
      join_link(public_url, credentials.observer_token) + "?room=" + std::string(room_id);
  descriptor["mediaSocketUrl"] = socket_base(public_url) + "/ws/" + credentials.media_token;
  return descriptor;
}

}  // namespace koravent::relay
