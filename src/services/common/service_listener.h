#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "room/room_connections.h"
#include "room/room_http_connection_base.h"
#include "services/common/service_options.h"
#include "services/common/tls_context.h"
#include "services/common/trusted_proxies.h"

namespace koravent::services {

// What both services take about their port: --tls-certificate with --tls-key, and
// --trusted-proxy (repeatable). Their flags are kListenerFlags.
struct ListenerOptions {
  std::optional<TlsFiles> tls;
  TrustedProxies trusted_proxies;
};
inline const std::vector<Flag> kListenerFlags{
    {"tls-certificate", "FILE", "",
     "PEM certificate chain; with --tls-key the port serves only TLS"},
    {"tls-key", "FILE", "", "PEM private key of --tls-certificate"},
    {"trusted-proxy", "CIDR", "",
     "a reverse proxy whose connections' X-Forwarded-For names the client", Flag::Use::repeatable}};
Result<ListenerOptions> read_listener_options(const ServiceOptions& options);

// A service's listening socket on `address` (an IP address) and `port` (0 takes a free one),
// with the executor the acceptor runs on (a strand). Fails with a sentence for the operator.
Result<boost::asio::ip::tcp::acceptor> open_service_listener(boost::asio::any_io_executor strand,
                                                             const std::string& address,
                                                             unsigned short port);

// Gives a new connection its place by the address it came from, before any byte of it is read.
// A trusted proxy's connections carry many clients: only the total and the reserve hold them.
// False when refused; the caller then lets the connection close unused.
bool admit_by_peer(room::RoomConnections& connections,
                   const std::shared_ptr<room::RoomConnections::Member>& member,
                   const boost::asio::ip::address& peer, const TrustedProxies& proxies);

// Takes an accepted socket: `make(stream, peer)` builds the connection over plain TCP, or over
// TLS when a context is given, for any Stream; it starts once admitted by its peer. Refused (a
// limit, or the service is stopping), it closes unused as it goes.
template <class MakeConnection>
void serve_accepted(boost::asio::ip::tcp::socket socket, room::RoomConnections& connections,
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
    admit(make(room::TlsStream(std::move(socket), *tls), peer.address()));
  } else {
    admit(make(boost::beast::tcp_stream(std::move(socket)), peer.address()));
  }
}

}  // namespace koravent::services
