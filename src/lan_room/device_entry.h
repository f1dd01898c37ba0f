#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <string>

namespace koravent::lan_room {

// One device that took part in a local room: its id as it sent it, the role of the link its
// last accepted frame came through, and when that was (epoch ms).
struct DeviceEntry {
  std::string device_id;
  std::string role;
  std::uint64_t last_seen_at_ms = 0;
};

// {"deviceId", "role", "lastSeenAtMs"} in that order.
boost::json::value to_json(const DeviceEntry& entry);

}  // namespace koravent::lan_room
