#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/environment.h"
#include "base/poisonable_mutex.h"
#include "lan_room/room_descriptor.h"
#include "lan_room/room_server.h"
#include "lan_room/room_server_state.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {

// How rooms are made on this computer.
struct RoomHostSettings {
  Clocks clocks;
  // The address the room's links name: the LAN probe's answer. Unset means 127.0.0.1.
  std::function<boost::asio::ip::address_v4()> lan_address;
  // Rooms listen on every IPv4 interface; tests narrow this to loopback.
  boost::asio::ip::address_v4 listen_address = boost::asio::ip::address_v4::any();
  ConnectionLimits connection_limits;

  static RoomHostSettings from_environment(const EnvLookup& env);
};

// The running local room: what the page is given, the server's stop, and the shared state.
struct Room {
  RoomDescriptor descriptor;
  RoomStopSignal stop_signal;
  RoomServerState server_state;
};

// The collaboration feature's managed state: one per process, created empty at start-up and
// handed to the room commands as "host". It holds the running local room, or nothing.
class CollaborationHost {
 public:
  struct RoomSlot {
    std::optional<Room> room;
    // Counts stops, so a start that was overtaken by a stop knows it must not store its room.
    std::uint64_t stops = 0;
  };

  // Room servers and socket sessions run on `executor` (the runtime's).
  CollaborationHost(boost::asio::any_io_executor executor, RoomHostSettings settings);
  // Stops a room still running.
  ~CollaborationHost();
  CollaborationHost(const CollaborationHost&) = delete;
  CollaborationHost& operator=(const CollaborationHost&) = delete;

  PoisonableMutex<RoomSlot>& room_slot() { return room_slot_; }
  const boost::asio::any_io_executor& executor() const { return executor_; }
  const RoomHostSettings& settings() const { return settings_; }

 private:
  boost::asio::any_io_executor executor_;
  RoomHostSettings settings_;
  PoisonableMutex<RoomSlot> room_slot_;
};

}  // namespace koravent::lan_room
