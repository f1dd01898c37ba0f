#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace koravent::server {

// The reverse proxies a service sits behind (--trusted-proxy). Only their word about the client
// counts: a header from anyone else is the client's own claim.
class TrustedProxies {
 public:
  // Each text an address or a network in CIDR form ("10.0.0.0/8", "::1/128").
  static Result<TrustedProxies> parse(const std::vector<std::string>& networks);

  bool empty() const { return v4_.empty() && v6_.empty(); }
  bool trusts(const boost::asio::ip::address& address) const;

  // The client of a request that came from `peer` with these X-Forwarded-For values, as a plain
  // address (plain_address). From anyone but a trusted proxy: the peer. From a trusted proxy:
  // the right-most address of the list that is not itself trusted. That can be a trusted
  // proxy's own address: the peer's when the header is missing or empty, and the last trusted
  // address read when every address of the list is trusted or the list stops being readable
  // (an entry that is not an address) before an untrusted one. A caller that limits clients by
  // this address then limits that proxy.
  boost::asio::ip::address client_address(const boost::asio::ip::address& peer,
                                          const std::vector<std::string_view>& forwarded_for) const;

 private:
  std::vector<boost::asio::ip::network_v4> v4_;
  std::vector<boost::asio::ip::network_v6> v6_;
};

// An IPv4-mapped IPv6 address as the IPv4 address it carries; any other as it is.
boost::asio::ip::address plain_address(const boost::asio::ip::address& address);

}  // namespace koravent::server
