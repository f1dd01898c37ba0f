#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "lan_room/room_server_state.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {

// The server of one room: accepts connections on the bound listener and serves the routes
// until it is shut down. Then it closes the listener (the port is released), lets responses
// in progress finish and closes every other connection, socket sessions included.
class RoomServer : public std::enable_shared_from_this<RoomServer> {
 public:
  // Starts accepting. The listener's executor must be a strand of `executor`, on which each
  // new connection gets a strand of its own.
  static std::shared_ptr<RoomServer> start(boost::asio::any_io_executor executor,
                                           boost::asio::ip::tcp::acceptor listener,
                                           RoomServerState state, ConnectionLimits limits);

  // Safe to call from any thread, more than once.
  void shut_down();

  RoomServer(RoomServerState state, ConnectionLimits limits);

 private:
  void serve(boost::asio::ip::tcp::socket socket);

  std::shared_ptr<const RoomServerState> state_;
  ConnectionLimits limits_;
  std::shared_ptr<ConnectionRegistry> connections_;
  std::shared_ptr<AcceptLoop> accept_loop_;
};

// The room's one-shot stop: firing it, or destroying it unfired, shuts the server down.
class RoomStopSignal {
 public:
  explicit RoomStopSignal(std::shared_ptr<RoomServer> server) : server_(std::move(server)) {}
  RoomStopSignal(RoomStopSignal&& other) noexcept = default;
  RoomStopSignal& operator=(RoomStopSignal&& other) noexcept;
  RoomStopSignal(const RoomStopSignal&) = delete;
  RoomStopSignal& operator=(const RoomStopSignal&) = delete;
  ~RoomStopSignal() { fire(); }

  void fire();

 private:
  // Held strongly: even after a serving error ended the accept loop, the stop must still
  // reach the room's open connections.
  std::shared_ptr<RoomServer> server_;
};

}  // namespace koravent::lan_room
