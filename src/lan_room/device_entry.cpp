/*
 * Turns a device entry into a JSON object, inserting the members in the order in which they are to
 * be written out.
 */
#include "lan_room/device_entry.h"

#include <boost/json/object.hpp>

namespace koravent::lan_room {

boost::json::value to_json(const DeviceEntry& entry) {
  boost::json::object object;
  object.reserve(3);
  object.emplace("deviceId", entry.device_id);
  object.emplace("role", entry.role);
  object.emplace("lastSeenAtMs", entry.last_seen_at_ms);
  return object;
}

}  // namespace koravent::lan_room
