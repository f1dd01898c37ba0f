/*
 * Carries the relay's answer from JSON text to the descriptor type that local rooms use too. The
 * text is read against a table of field names and kinds, which yields values by position; these
 * are moved into a RelayRoomDescriptor and from there into a RoomDescriptor.
 */
#include "lan_room/relay_room_descriptor.h"

#include <array>

#include "desktop_common/strict_record.h"

namespace koravent::lan_room {
namespace {

using Kind = RecordFieldKind;

// The order matters twice: it is the order of the values in the array form, and the reader below
// picks values by these positions. Index 4, for example, must stay pastorUrl, and a changed kind
// needs a matching std::get.
constexpr std::array<RecordField, 7> kFields{{
    {"roomId", Kind::Text},
    {"expiresInSeconds", Kind::UnsignedInteger},
    {"mediaUrl", Kind::Text},
    {"protocolUrl", Kind::Text},
    {"pastorUrl", Kind::Text},
    {"observerUrl", Kind::Text},
    {"mediaSocketUrl", Kind::Text},
}};

}  // namespace

std::optional<RelayRoomDescriptor> relay_room_descriptor_from_json(std::string_view text) {
  auto values = read_strict_record(text, kFields, kRelayAnswerMaxDepth);
  if (!values) return std::nullopt;
  auto& v = *values;
  // Moves the string out of its slot, so each index may be read only once.
  const auto text_at = [&v](std::size_t i) { return std::get<std::string>(std::move(v[i])); };
  return RelayRoomDescriptor{
      text_at(0), std::get<std::uint64_t>(v[1]), text_at(2), text_at(3), text_at(4), text_at(5),
      text_at(6)};
}

RoomDescriptor cloud_room_descriptor(RelayRoomDescriptor relay, std::string relay_url) {
  RoomDescriptor descriptor;
  descriptor.transport = "cloud";
  descriptor.session_id = std::move(relay.room_id);
  descriptor.port = 0;
  descriptor.local_address = std::move(relay_url);
  descriptor.media_url = std::move(relay.media_url);
  descriptor.protocol_url = std::move(relay.protocol_url);
  descriptor.pastor_url = std::move(relay.pastor_url);
  descriptor.observer_url = std::move(relay.observer_url);
  descriptor.expires_in_seconds = relay.expires_in_seconds;
  descriptor.pin = "";
  descriptor.media_socket_url = std::move(relay.media_socket_url);
  return descriptor;
}

}  // namespace koravent::lan_room
