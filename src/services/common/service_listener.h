#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "common/result.h"
#include "room/room_connections.h"
#include "services/common/trusted_proxies.h"

namespace koravent::services {

// A service's listening socket on `address` (an IP address) and `port` (0 takes a free one),
// with the executor the acceptor runs on (a strand). Fails with a sentence for the operator.
Result<boost::asio::ip::tcp::acceptor> open_service_listener(boost::asio::any_io_executor strand,
                                                             const std::string& address,
                                                             unsigned short port);

// The key by which connections from one client are counted: an IPv4 address as it is, an IPv6
// client by its /64 network folded into 32 bits, loopback as 127.0.0.1.
std::uint32_t client_key(const boost::asio::ip::address& address);

// Gives a new connection its place by the address it came from, before any byte of it is read.
// A trusted proxy's connections carry many clients: only the total and the reserve hold them.
// False when refused; the caller then lets the connection close unused.
bool admit_by_peer(room::RoomConnections& connections,
                   const std::shared_ptr<room::RoomConnections::Member>& member,
                   const boost::asio::ip::address& peer, const TrustedProxies& proxies);

}  // namespace koravent::services
