#include "lan_room/room_http_connection.h"

#include "lan_room/room_frame_handler.h"
#include "room/room_socket_session.h"

namespace koravent::lan_room {

RoomHttpConnection::RoomHttpConnection(boost::asio::ip::tcp::socket socket, std::uint32_t source,
                                       RoomServerState state,
                                       std::shared_ptr<ConnectionRegistry> connections,
                                       std::chrono::milliseconds first_byte_deadline)
    : server::HttpConnectionBase(boost::beast::tcp_stream(std::move(socket)),
                                 std::move(connections), first_byte_deadline, 0),
      source_(source),
      state_(std::move(state)) {}

void RoomHttpConnection::on_request(boost::beast::error_code error) {
  if (error) {
    // Malformed, too large, with a body, timed out, or simply closed by the client.
    close();
    return;
  }
  const RoomRequest request(parser().release().base());
  auto answer = route_room_request(state_, request, source_);

  if (auto* upgrade = std::get_if<SocketUpgrade>(&answer)) {
    if (closing()) {
      close();
      return;
    }
    auto feed = lan_room_feed(state_, upgrade->role);
    auto session = std::make_shared<room::RoomSocketSession>(
        take_stream(), make_lan_frame_handler(state_), std::move(feed), std::move(*upgrade),
        connections());
    if (connections()->upgrade(this, session)) {
      session->accept(request);
    } else {
      session->shut_down();  // the room is stopping
    }
    return;
  }
  respond(std::move(std::get<HttpResponse>(answer)));
}

}  // namespace koravent::lan_room
