#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/fields.hpp>

#include "server/trusted_proxies.h"

namespace koravent::server {

// The client a request speaks for: its peer, or behind a trusted proxy the client that proxy
// names in X-Forwarded-For; a trusted proxy's own address when it names none that is not
// trusted (TrustedProxies::client_address).
boost::asio::ip::address request_client(const TrustedProxies& proxies,
                                        const boost::asio::ip::address& peer,
                                        const boost::beast::http::fields& headers);

}  // namespace koravent::server
