#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <memory>
#include <string_view>

#include "room/room_connections.h"
#include "room/room_http.h"
#include "room/room_http_connection_base.h"

namespace koravent::relay {

// The close that tells a socket its room is gone for good: an unknown link, or a room that has
// ended. Clients stop reconnecting on it.
inline constexpr std::uint16_t kRoomUnavailableCloseCode = 4404;
inline constexpr std::string_view kRoomUnavailableCloseReason = "room-unavailable";

// A socket whose link leads to no room. Its opening handshake is accepted and the socket closed
// at once with 4404 "room-unavailable": a browser's page sees a refused handshake only as a
// lost connection, which it would retry for ever. It holds its connection's place until it
// closes, within 5 s at most.
template <class Stream>
class BasicRoomUnavailableSocket
    : public room::RoomConnections::Member,
      public std::enable_shared_from_this<BasicRoomUnavailableSocket<Stream>> {
 public:
  BasicRoomUnavailableSocket(Stream stream, std::shared_ptr<room::RoomConnections> connections);
  ~BasicRoomUnavailableSocket() override;

  // Answers the upgraded request, then closes. Call on the stream's strand, once this socket
  // has taken the upgraded connection's place.
  void accept(const room::RoomRequest& request);
  void shut_down() override;

 private:
  void end();

  boost::beast::websocket::stream<Stream> socket_;
  std::shared_ptr<room::RoomConnections> connections_;
};

extern template class BasicRoomUnavailableSocket<boost::beast::tcp_stream>;
extern template class BasicRoomUnavailableSocket<room::TlsStream>;

}  // namespace koravent::relay
