/*
 * Opens a service's listening socket and gives accepted connections their place in the registry.
 * Both steps report failure by their return value: a message for the operator, or false for a
 * connection refused.
 */
#include "server/service_listener.h"

namespace koravent::server {

namespace net = boost::asio;
using net::ip::tcp;

Result<tcp::acceptor> open_service_listener(net::any_io_executor strand, const std::string& address,
                                            unsigned short port) {
  boost::system::error_code error;
  const auto ip = net::ip::make_address(address, error);
  if (error) return fail("--address is not an IP address: " + address);
  tcp::acceptor listener(std::move(strand));
  const tcp::endpoint endpoint(ip, port);
  listener.open(endpoint.protocol(), error);
  // Each step runs only if the ones before it succeeded, so `error` keeps the first failure for
  // the message. The address reuse option must be set before bind() to have an effect on it.
  if (!error) listener.set_option(net::socket_base::reuse_address(true), error);
  if (!error) listener.bind(endpoint, error);
  if (!error) listener.listen(net::socket_base::max_listen_connections, error);
  if (error) return fail("cannot listen on the address and port: " + error.message());
  return listener;
}

bool admit_by_peer(ConnectionRegistry& connections,
                   const std::shared_ptr<ConnectionRegistry::Member>& member,
                   const net::ip::address& peer, const TrustedProxies& proxies) {
  // The last argument is false for a trusted proxy, whose address stands for many clients.
  return connections.admit(member, peer, !proxies.trusts(peer));
}

}  // namespace koravent::server
