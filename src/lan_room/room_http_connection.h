#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>

#include "lan_room/room_routes.h"
#include "lan_room/room_server_state.h"
#include "lan_room/shared_room.h"
#include "server/http_connection_base.h"

namespace koravent::lan_room {

// One HTTP/1.1 connection to a room's server: requests carry headers only (a request with a
// body ends the connection); they are answered through the routes, and a socket upgrade is
// handed over to a socket session.
class RoomHttpConnection : public server::HttpConnectionBase {
 public:
  RoomHttpConnection(boost::asio::ip::tcp::socket socket, std::uint32_t source,
                     RoomServerState state, std::shared_ptr<ConnectionRegistry> connections,
                     std::chrono::milliseconds first_byte_deadline);

 private:
  void on_request(boost::beast::error_code error) override;

  std::uint32_t source_;
  RoomServerState state_;
};

}  // namespace koravent::lan_room
