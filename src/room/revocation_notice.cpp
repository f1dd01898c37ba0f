/*
 * Builds the access-revoked text and queues it for the one connection concerned, through the
 * room's broadcast and so behind texts already waiting there, then asks that connection to end
 * after it.
 */
#include "room/revocation_notice.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace koravent::room {

std::string room_control_message(const std::string& device_id) {
  boost::json::object message;
  message.reserve(3);
  message.emplace("deviceId", device_id);
  message.emplace("dravemil", "control");
  message.emplace("type", "access-revoked");
  return boost::json::serialize(message);
}

FrameOutcome tell_revoked(RoomBroadcast& broadcast, RoomConnection& connection,
                          const std::string& device_id, server::MonotonicInstant now) {
  connection.revoked = true;
  auto notice = std::make_shared<const std::string>(room_control_message(device_id));
  // To no kind of reader: only the connection's own receiver, as its sender, gets it.
  broadcast.send(notice, now, Readers{0}, connection.receiver);
  // The send above holds its own reference, so the pointer can be moved here; a control already
  // gone is skipped.
  if (auto control = connection.control.lock()) control->end_after_notice(std::move(notice));
  return FrameOutcome::Revoked;
}

}  // namespace koravent::room
