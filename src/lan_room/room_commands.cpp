#include "lan_room/room_commands.h"

#include <boost/asio/strand.hpp>
#include <string>

#include "lan_room/room_command_errors.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

Failure with_system_text(std::string_view prefix, const boost::system::error_code& error) {
  return fail(std::string(prefix) + error.message());
}

// Takes a stored room out of the slot, counting the stop; the caller fires its stop signal once
// the lock is released.
std::optional<Room> take_room(CollaborationHost::RoomSlot& slot) {
  ++slot.stops;
  std::optional<Room> taken = std::move(slot.room);
  slot.room.reset();
  return taken;
}

bool join_window_over(const Room& room, const Clocks& clocks) {
  return clocks.monotonic() >= room.server_state.expires_at;
}

}  // namespace

Result<boost::json::value> start_collaboration_room(CollaborationHost& host) {
  std::uint64_t stops_seen = 0;
  std::optional<Room> expired;
  {
    auto slot = host.room_slot().lock();
    if (!slot) return fail(std::string(kRoomLockUnavailable));
    // A room within its join window is answered as it is. One past it answers 410 to every
    // phone: it is stopped and a new one is built in its place.
    if (slot->room && !join_window_over(*slot->room, host.settings().clocks)) {
      return to_json(slot->room->descriptor);
    }
    if (slot->room) expired = take_room(*slot);
    // Counted after this start's own stop, so only a later stop makes it give way.
    stops_seen = slot->stops;
  }
  if (expired) expired->stop_signal.fire();

  // Built without the slot's lock: binding and probing may take a moment.
  auto credentials = make_room_credentials();
  if (!credentials) return fail(credentials.error());

  const auto& settings = host.settings();
  tcp::acceptor listener(net::make_strand(host.executor()));
  boost::system::error_code error;
  listener.open(tcp::v4(), error);
  if (!error) listener.set_option(net::socket_base::reuse_address(true), error);
  if (!error) listener.bind(tcp::endpoint(settings.listen_address, 0), error);
  if (!error) listener.listen(net::socket_base::max_listen_connections, error);
  if (error) return with_system_text(kUnableToStartRoom, error);
  const auto local = listener.local_endpoint(error);
  if (error) {
    boost::system::error_code ignored;
    listener.close(ignored);
    return with_system_text(kUnableToReadAddress, error);
  }

  const auto lan_address =
      settings.lan_address ? settings.lan_address() : net::ip::address_v4::loopback();
  auto state = make_room_server_state(credentials.value(), settings.clocks);
  auto descriptor = make_local_room_descriptor(lan_address, local.port(), credentials.value());
  // From here on the server answers, before any command can see the room.
  Room room{std::move(descriptor),
            RoomStopSignal(RoomServer::start(host.executor(), std::move(listener), state,
                                             settings.connection_limits)),
            state};

  // On every refusal below, `room` is destroyed after the lock is released, which stops it.
  auto slot = host.room_slot().lock();
  if (!slot) return fail(std::string(kRoomLockUnavailable));
  // A stop came while this room was being built: the stop wins, so a sign-out never leaves
  // a room running.
  if (slot->stops != stops_seen) return fail(std::string(kNoCollaborationRoom));
  // Another start stored its room first: both answer that one.
  if (slot->room) return to_json(slot->room->descriptor);
  slot->room.emplace(std::move(room));
  return to_json(slot->room->descriptor);
}

Result<boost::json::value> get_collaboration_room(CollaborationHost& host) {
  auto slot = host.room_slot().lock();
  if (!slot) return fail(std::string(kRoomLockUnavailable));
  if (!slot->room) return boost::json::value(nullptr);
  return to_json(slot->room->descriptor);
}

Result<boost::json::value> stop_collaboration_room(CollaborationHost& host) {
  std::optional<Room> stopped;
  {
    auto slot = host.room_slot().lock();
    if (!slot) return fail(std::string(kRoomLockUnavailable));
    stopped = take_room(*slot);
  }
  if (stopped) stopped->stop_signal.fire();
  return boost::json::value(nullptr);
}

}  // namespace koravent::lan_room
