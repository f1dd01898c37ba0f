#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lan_room/device_entry.h"

namespace koravent::lan_room {

inline constexpr std::size_t kKeptDisconnectedDevices = 500;

// The devices seen in a room, by device id. A device is connected while a connection that
// brought one of its accepted frames is open. Every connected device stays; of the others only
// the 500 seen most recently, so a room that runs for days does not grow without end.
class DeviceTable {
 public:
  // An accepted frame of the device: inserts or refreshes its entry. `joining` when the frame
  // is the first one its connection brought, which then counts as one of the device's.
  void record(const std::string& device_id, const std::string& role, std::uint64_t seen_at_ms,
              bool joining);
  // A connection that had joined the device ended.
  void leave(const std::string& device_id);
  // Revocation: the entry goes, connected or not.
  void erase(const std::string& device_id);

  // Every entry, in device id order.
  std::vector<DeviceEntry> entries() const;

 private:
  struct Device {
    DeviceEntry entry;
    std::size_t connections = 0;
  };
  // Disconnected devices by last-seen time, oldest first.
  using SeenOrder = std::set<std::pair<std::uint64_t, std::string>>;

  void forget_oldest_disconnected();

  std::map<std::string, Device> devices_;
  SeenOrder disconnected_;
};

}  // namespace koravent::lan_room
