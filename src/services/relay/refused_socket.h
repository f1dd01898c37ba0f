#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <memory>
#include <string_view>

#include "room/room_http.h"
#include "room/socket_close.h"
#include "server/connection_registry.h"
#include "server/http_connection_base.h"

namespace koravent::relay {

// Why the relay turns a socket away after accepting its handshake: a close code of its own and
// the close's reason. A browser's page sees a refused handshake only as a lost connection, which
// it cannot tell from a dropped network; a close frame it can read.
using SocketRefusal = room::SocketClose;

using room::kRoomUnavailable;
// The link's role has no free place in its room now. Not final: a place frees up when another
// socket of the room leaves, so clients try again a little later.
inline constexpr SocketRefusal kRoomFull{4429, "room-full"};

// A socket the relay turns away: its opening handshake is accepted and the socket closed at once
// with the refusal's code and reason. Until it closes (within 5 s at most) it is the first
// connection to give its place up for a newcomer and counts as one of its address's waiting
// connections (ConnectionRegistry::refused).
template <class Stream>
class BasicRefusedSocket : public server::ConnectionRegistry::Member,
                           public std::enable_shared_from_this<BasicRefusedSocket<Stream>> {
 public:
  BasicRefusedSocket(Stream stream, std::shared_ptr<server::ConnectionRegistry> connections,
                     SocketRefusal refusal);
  ~BasicRefusedSocket() override;

  // Answers the upgraded request, then closes. Call on the stream's strand, once this socket
  // has taken the upgraded connection's place.
  void accept(const room::RoomRequest& request);
  void shut_down() override;

 private:
  void end();

  boost::beast::websocket::stream<Stream> socket_;
  std::shared_ptr<server::ConnectionRegistry> connections_;
  const SocketRefusal refusal_;
};

extern template class BasicRefusedSocket<boost::beast::tcp_stream>;
extern template class BasicRefusedSocket<server::TlsStream>;

}  // namespace koravent::relay
