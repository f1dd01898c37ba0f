#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "lan_room/room_routes.h"
#include "lan_room/room_server_state.h"
#include "lan_room/shared_room.h"
#include "server/service_connection.h"

namespace koravent::lan_room {

class RoomHttpConnection;
using RoomConnectionBase = server::BasicServiceConnection<boost::beast::tcp_stream,
                                                          RoomHttpConnection, RoomServerState, 0>;

// One HTTP/1.1 connection to a room's server: requests carry headers only (a request with a
// body ends the connection, a header past 8 KiB is answered 431); they are answered through the
// routes, and a socket upgrade is handed over to a socket session. The peer is an IPv4 address.
class RoomHttpConnection : public RoomConnectionBase {
 public:
  RoomHttpConnection(boost::asio::ip::tcp::socket socket, boost::asio::ip::address peer,
                     std::shared_ptr<const RoomServerState> state,
                     std::shared_ptr<ConnectionRegistry> connections,
                     std::chrono::milliseconds first_byte_deadline);

 private:
  std::optional<HttpResponse> refusal_past(boost::beast::error_code limit) override;
  void serve() override;

  std::uint32_t source_;
};

}  // namespace koravent::lan_room
