#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/address_v6.hpp>
#include <string>

namespace koravent::server {

// The client a connection is counted against: an IPv4 address as itself (in its IPv4-mapped
// form), an IPv6 one by its /64 network, since one subscriber is given a whole /64; ::1 counts
// as 127.0.0.1. Keys of the two families never meet: a mapped key has ffff in bits 80 to 95, a
// /64 key has its lower half zero.
using ConnectionSource = boost::asio::ip::address_v6;
ConnectionSource connection_source(const boost::asio::ip::address& peer);

// The key as text, for limits kept elsewhere (a database's throttles): "192.0.2.1" for an IPv4
// client, "2001:db8:1:2::/64" for an IPv6 one.
std::string client_key_text(const ConnectionSource& source);

}  // namespace koravent::server
