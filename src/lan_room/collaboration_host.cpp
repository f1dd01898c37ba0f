/*
 * Sets up the holder of the local room and stops that room when the holder is destroyed.
 */
#include "lan_room/collaboration_host.h"

#include "lan_room/lan_probe.h"

namespace koravent::lan_room {

RoomHostSettings RoomHostSettings::from_environment(const EnvLookup& env) {
  RoomHostSettings settings;
  // The probe target is read from the environment once, here; the probe itself runs anew at each
  // call.
  settings.lan_address = [target = lan_probe_target(env)] { return probe_lan_address(target); };
  return settings;
}

CollaborationHost::CollaborationHost(boost::asio::any_io_executor executor,
                                     RoomHostSettings settings)
    : executor_(std::move(executor)), settings_(std::move(settings)) {}

CollaborationHost::~CollaborationHost() {
  // Declared outside the if, so the room is destroyed after the lock has been released.
  std::optional<Room> room;
  if (auto slot = room_slot_.lock()) room = std::move(slot->room);
  // Destroying the room fires its stop.
}

}  // namespace koravent::lan_room
