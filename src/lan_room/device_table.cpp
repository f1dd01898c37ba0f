/*
 * Tracks devices by id and bounds how many disconnected ones are remembered. A device with no
 * connections also has a key of last-seen time and id in disconnected_, and both containers must
 * change together. Connected devices have no such key and are never dropped for age.
 */
#include "lan_room/device_table.h"

namespace koravent::lan_room {

void DeviceTable::record(const std::string& device_id, const std::string& role,
                         std::uint64_t seen_at_ms, bool joining) {
  auto [found, inserted] = devices_.try_emplace(device_id);
  auto& device = found->second;
  // The key contains the old time, so it must be removed before the entry is overwritten;
  // afterwards it could no longer be found.
  if (!inserted && device.connections == 0) {
    disconnected_.erase({device.entry.last_seen_at_ms, device_id});
  }
  device.entry = DeviceEntry{device_id, role, seen_at_ms};
  if (joining) ++device.connections;
  if (device.connections == 0) {
    // A frame that raced its device's revocation brings back the entry the revocation
    // removed, with no connection counted; it ages out like any disconnected device.
    disconnected_.emplace(seen_at_ms, device_id);
    forget_oldest_disconnected();
  }
}

void DeviceTable::leave(const std::string& device_id) {
  auto found = devices_.find(device_id);
  // An unknown device or one already at zero is ignored, which keeps the count from wrapping below
  // zero.
  if (found == devices_.end() || found->second.connections == 0) return;
  if (--found->second.connections > 0) return;
  disconnected_.emplace(found->second.entry.last_seen_at_ms, device_id);
  forget_oldest_disconnected();
}

void DeviceTable::erase(const std::string& device_id) {
  auto found = devices_.find(device_id);
  if (found == devices_.end()) return;
  // Without this a stale key would stay behind and take up one of the kept places.
  if (found->second.connections == 0) {
    disconnected_.erase({found->second.entry.last_seen_at_ms, device_id});
  }
  devices_.erase(found);
}

std::vector<DeviceEntry> DeviceTable::entries() const {
  std::vector<DeviceEntry> entries;
  entries.reserve(devices_.size());
  for (const auto& [id, device] : devices_) entries.push_back(device.entry);
  return entries;
}

void DeviceTable::forget_oldest_disconnected() {
  // Keys sort by time and then by id, so the first is the oldest. The device goes first because
  // its id is read from that key.
  while (disconnected_.size() > kKeptDisconnectedDevices) {
    devices_.erase(disconnected_.begin()->second);
    disconnected_.erase(disconnected_.begin());
  }
}

}  // namespace koravent::lan_room
