#pragma once

#include <boost/asio/ssl/context.hpp>

#include "common/result.h"
#include "services/relay/relay_options.h"

namespace koravent::relay {

// The relay's side of every HTTPS and WSS connection: TLS 1.2 or later, the certificate chain
// and its key from the PEM files. A file that cannot be read or holds no PEM, or a key that
// does not belong to the certificate, is a failure the relay does not start with.
Result<boost::asio::ssl::context> make_relay_tls_context(const TlsFiles& files);

}  // namespace koravent::relay
