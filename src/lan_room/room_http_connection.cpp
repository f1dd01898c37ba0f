/*
 * Serves an HTTP connection to a LAN room: the request is routed, then either answered or turned
 * into a socket session. On an upgrade the stream moves to the session, which also takes this
 * connection's place in the registry so that stopping the room can reach it.
 */
#include "lan_room/room_http_connection.h"

#include <boost/beast/http/error.hpp>

#include "lan_room/room_frame_handler.h"
#include "room/room_socket_session.h"

namespace koravent::lan_room {

namespace http = boost::beast::http;

// The source is kept as a 32-bit number, the form PinAttemptLimiter uses as its key. to_v4()
// throws for an IPv6 peer, so the listener has to stay IPv4 only.
RoomHttpConnection::RoomHttpConnection(boost::asio::ip::tcp::socket socket,
                                       boost::asio::ip::address peer,
                                       std::shared_ptr<const RoomServerState> state,
                                       std::shared_ptr<ConnectionRegistry> connections,
                                       std::chrono::milliseconds first_byte_deadline)
    : RoomConnectionBase(boost::beast::tcp_stream(std::move(socket)), std::move(state),
                         std::move(connections), first_byte_deadline, peer),
      source_(peer.to_v4().to_uint()) {}

// A browser told why gets an answer instead of a lost connection; a body is no room request's,
// and its connection just closes.
std::optional<HttpResponse> RoomHttpConnection::refusal_past(boost::beast::error_code limit) {
  if (limit != http::error::header_limit) return std::nullopt;
  HttpResponse refusal(http::status::request_header_fields_too_large, parser().get().version());
  // Sets a Content-Length of zero, so the browser does not wait for a body.
  refusal.prepare_payload();
  return refusal;
}

void RoomHttpConnection::serve() {
  const auto& state = *context();
  // The parser gives up its message here and must not be read afterwards; this copy of the header
  // lives until accept() has used it.
  const RoomRequest request(parser().release().base());
  auto answer = route_room_request(state, request, source_);

  if (auto* upgrade = std::get_if<SocketUpgrade>(&answer)) {
    if (closing()) {
      close();
      return;
    }
    // The role is read before the upgrade is moved into the session below.
    auto feed = lan_room_feed(state, upgrade->role);
    auto session = std::make_shared<room::RoomSocketSession>(
        take_stream(), make_lan_frame_handler(state), std::move(feed), std::move(*upgrade),
        connections());
    // Registered before it accepts: a stop either finds the session in the registry or makes this
    // call fail.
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
