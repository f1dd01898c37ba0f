#pragma once

#include <boost/asio/ssl/context.hpp>
#include <optional>
#include <string>

#include "base/result.h"

namespace koravent::server {

// A certificate chain and its key, both PEM files: given, a service's port serves only HTTPS
// (and WSS).
struct TlsFiles {
  std::string certificate;
  std::string key;
};

// A service's side of every HTTPS and WSS connection: TLS 1.2 or later, the certificate chain
// and its key from the PEM files. A file that cannot be read or holds no PEM, or a key that
// does not belong to the certificate, is a failure the service does not start with.
Result<boost::asio::ssl::context> make_tls_server_context(const TlsFiles& files);

}  // namespace koravent::server
