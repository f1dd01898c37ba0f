/*
 * Runs the shared frame checks with the LAN permission matrix and the room's own replay guard.
 * Checking an id and remembering it are separate calls, made in that order by whoever accepts the
 * frame.
 */
#include "lan_room/room_validation.h"

#include <boost/json/object.hpp>

#include "lan_room/room_roles.h"

namespace koravent::lan_room {

bool room_message_well_formed(std::string_view session_id, std::string_view role,
                              const boost::json::value& message, std::uint64_t now_ms) {
  return room::room_message_well_formed(session_id, role, message, now_ms, kLanPermissions);
}

bool validate_room_message(const RoomServerState& state, std::string_view role,
                           const boost::json::value& message) {
  const auto now_ms = epoch_millis(state.clocks->wall());
  if (!room_message_well_formed(state.session_id, role, message, now_ms)) return false;
  // Must stay after the check above: get_object() and get_string() require those types, and at()
  // throws on a missing key.
  return room::message_id_fresh(*state.seen_message_ids,
                                message.get_object().at("messageId").get_string());
}

bool remember_message_id(const RoomServerState& state, std::string_view message_id) {
  return room::remember_message_id(*state.seen_message_ids, message_id);
}

}  // namespace koravent::lan_room
