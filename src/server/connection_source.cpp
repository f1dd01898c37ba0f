/*
 * Reduces a peer address to the key its connections are counted under, and prints such a key.
 */
#include "server/connection_source.h"

namespace koravent::server {

namespace ip = boost::asio::ip;

ConnectionSource connection_source(const ip::address& peer) {
  if (peer.is_v4()) return ip::make_address_v6(ip::v4_mapped, peer.to_v4());
  const auto v6 = peer.to_v6();
  if (v6.is_v4_mapped()) return ip::address_v6(v6.to_bytes());  // without its scope
  // Must precede the masking below, which would turn ::1 into ::.
  if (v6.is_loopback()) return ip::make_address_v6(ip::v4_mapped, ip::address_v4::loopback());
  auto bytes = v6.to_bytes();
  // 2001:db8:1:2:a:b:c:d becomes 2001:db8:1:2::, and the rebuilt address carries no scope.
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return ip::address_v6(bytes);
}

std::string client_key_text(const ConnectionSource& source) {
  if (source.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, source).to_string();
  return source.to_string() + "/64";
}

}  // namespace koravent::server
