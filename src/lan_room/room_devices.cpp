/*
 * Lists the running room's devices and bars single ones from it. Both commands hold the room
 * slot's lock to the end, so the room cannot be stopped or replaced midway, and take the locks of
 * the room's own tables one after another beneath it. Revoking marks the id first and looks up its
 * connections last, an order the frame handler depends on.
 */
#include "lan_room/room_devices.h"

#include <boost/json/array.hpp>

#include "lan_room/room_command_errors.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {

Result<boost::json::value> list_collaboration_devices(CollaborationHost& host) {
  auto slot = host.room_slot().lock();
  if (!slot) return fail(std::string(kRoomLockUnavailable));
  boost::json::array devices;
  if (!slot->room) return boost::json::value(std::move(devices));
  std::vector<DeviceEntry> entries;
  // The entries are copied out so that the table's lock, which accepted frames need too, is free
  // again before the JSON is built.
  if (auto table = slot->room->server_state.device_table->lock()) {
    entries = table->entries();
  } else {
    return fail(std::string(kDeviceLockUnavailable));
  }
  devices.reserve(entries.size());
  for (const auto& entry : entries) devices.push_back(to_json(entry));
  return boost::json::value(std::move(devices));
}

Result<boost::json::value> revoke_collaboration_device(CollaborationHost& host,
                                                       const std::string& device_id) {
  if (!is_uuid_text(device_id)) return fail(std::string(kInvalidDeviceId));
  auto slot = host.room_slot().lock();
  if (!slot) return fail(std::string(kRoomLockUnavailable));
  if (!slot->room) return fail(std::string(kNoCollaborationRoom));
  const auto& state = slot->room->server_state;

  // A frame may bind this id at the same moment. With the mark set first, either that frame finds
  // the mark or bound_to() below finds its connection.
  if (auto revoked = state.revoked_device_ids->lock()) {
    revoked->insert(device_id);
  } else {
    return fail(std::string(kRevocationLockUnavailable));
  }
  if (auto table = state.device_table->lock()) {
    table->erase(device_id);
  } else {
    return fail(std::string(kDeviceLockUnavailable));
  }

  // One shared text serves the broadcast and end_after_notice(), so both refer to the very same
  // notice.
  auto notice = std::make_shared<const std::string>(room_control_message(device_id));
  state.room_broadcast->send(notice, state.clocks->monotonic());
  // The notice is already queued for every connection; those that speak for the id close
  // once it has gone out.
  for (const auto& connection : state.device_bindings->bound_to(device_id)) {
    connection->end_after_notice(notice);
  }
  return boost::json::value(nullptr);
}

}  // namespace koravent::lan_room
