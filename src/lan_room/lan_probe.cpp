/*
 * Finds the local IPv4 address that faces the network by letting the system choose a route: a UDP
 * socket is connected to the target and its own address is read back. The target is worked out
 * first and handed in, so a bad override arrives as an empty optional and ends in loopback.
 */
#include "lan_room/lan_probe.h"

#include <boost/asio/io_context.hpp>

namespace koravent::lan_room {

namespace net = boost::asio;
using net::ip::udp;

std::optional<udp::endpoint> lan_probe_target(const EnvLookup& env) {
  const auto configured = env("KORAVENT_LAN_PROBE_TARGET");
  const std::string text = configured ? *configured : kDefaultLanProbeTarget;
  boost::system::error_code error;
  const auto address = net::ip::make_address_v4(text, error);
  if (error) return std::nullopt;
  return udp::endpoint(address, kLanProbePort);
}

net::ip::address_v4 probe_lan_address(const std::optional<udp::endpoint>& target) {
  const auto loopback = net::ip::address_v4::loopback();
  if (!target) return loopback;
  net::io_context context;
  udp::socket socket(context);
  boost::system::error_code error;
  socket.open(udp::v4(), error);
  if (error) return loopback;
  socket.bind(udp::endpoint(udp::v4(), 0), error);
  // Connecting fixes the route and with it the source address; after the wildcard bind alone the
  // socket would still report 0.0.0.0.
  if (!error) socket.connect(*target, error);
  udp::endpoint local;
  if (!error) local = socket.local_endpoint(error);
  socket.close();
  if (error || !local.address().is_v4()) return loopback;
  return local.address().to_v4();
}

}  // namespace koravent::lan_room
