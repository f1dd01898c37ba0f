#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "server/connection_registry.h"
#include "server/http_connection_base.h"
#include "server/tls_context.h"
#include "server/trusted_proxies.h"

namespace koravent::server {

// A service's listening socket on `address` (an IP address) and `port` (0 takes a free one),
// with the executor the acceptor runs on (a strand). Fails with a sentence for the operator.
Result<boost::asio::ip::tcp::acceptor> open_service_listener(boost::asio::any_io_executor strand,
                                                             const std::string& address,
                                                             unsigned short port);

// Gives a new connection its place by the address it came from, before any byte of it is read.
// A trusted proxy's connections carry many clients: only the total and the reserve hold them.
// False when refused; the caller then lets the connection close unused.
bool admit_by_peer(ConnectionRegistry& connections,
                   const std::shared_ptr<ConnectionRegistry::Member>& member,
                   const boost::asio::ip::address& peer, const TrustedProxies& proxies);

// Takes an accepted socket: `make(stream, peer)` builds the connection over plain TCP, or over
// TLS when a context is given, for any Stream; it starts once admitted by its peer. Refused (a
// limit, or the service is stopping), it closes unused as it goes.
template <class MakeConnection>
void serve_accepted(boost::asio::ip::tcp::socket socket, ConnectionRegistry& connections,
                    const TrustedProxies& proxies, boost::asio::ssl::context* tls,
                    MakeConnection make) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error) return;  // the socket closes as it goes
  socket.set_option(boost::asio::ip::tcp::no_delay(true), error);
  const auto admit = [&](auto connection) {
    if (admit_by_peer(connections, connection, peer.address(), proxies)) connection->start();
  };
  if (tls != nullptr) {
    admit(make(TlsStream(std::move(socket), *tls), peer.address()));
  } else {
    admit(make(boost::beast::tcp_stream(std::move(socket)), peer.address()));
  }
}

}  // namespace koravent::server
