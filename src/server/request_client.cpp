/*
 * Gathers the values of every X-Forwarded-For field, in the order they came, and lets
 * TrustedProxies choose the client from them and the peer.
 */
#include "server/request_client.h"

#include <string_view>
#include <vector>

namespace koravent::server {

boost::asio::ip::address request_client(const TrustedProxies& proxies,
                                        const boost::asio::ip::address& peer,
                                        const boost::beast::http::fields& headers) {
  // Views into `headers`, not copies: they hold only as long as the fields do.
  std::vector<std::string_view> forwarded_for;
  for (auto [at, end] = headers.equal_range("X-Forwarded-For"); at != end; ++at) {
    forwarded_for.push_back(at->value());
  }
  return proxies.client_address(peer, forwarded_for);
}

}  // namespace koravent::server
