#pragma once

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>
#include <optional>

#include "base/environment.h"

namespace koravent::lan_room {

// The public host whose route tells which local address faces the network. The probe only
// connects a UDP socket to it, which sends nothing.
inline constexpr const char* kDefaultLanProbeTarget = "8.8.8.8";
inline constexpr unsigned short kLanProbePort = 80;

// The probe target: KORAVENT_LAN_PROBE_TARGET (an IPv4 address) when set, else the compiled-in
// one. An unreadable override gives no target, and the probe then answers loopback.
std::optional<boost::asio::ip::udp::endpoint> lan_probe_target(const EnvLookup& env);

// The IPv4 address through which the computer reaches the target, or 127.0.0.1 when there is
// no target, no route or any socket error. Never fails.
boost::asio::ip::address_v4 probe_lan_address(
    const std::optional<boost::asio::ip::udp::endpoint>& target);

}  // namespace koravent::lan_room
