#pragma once

#include <optional>
#include <vector>

#include "common/result.h"
#include "server/tls_context.h"
#include "server/trusted_proxies.h"
#include "services/common/service_options.h"

namespace koravent::services {

// What both services take about their port: --tls-certificate with --tls-key, and
// --trusted-proxy (repeatable). Their flags are kListenerFlags.
struct ListenerOptions {
  std::optional<server::TlsFiles> tls;
  server::TrustedProxies trusted_proxies;
};
inline const std::vector<Flag> kListenerFlags{
    {"tls-certificate", "FILE", "",
     "PEM certificate chain; with --tls-key the port serves only TLS"},
    {"tls-key", "FILE", "", "PEM private key of --tls-certificate"},
    {"trusted-proxy", "CIDR", "",
     "a reverse proxy whose connections' X-Forwarded-For names the client", Flag::Use::repeatable}};
Result<ListenerOptions> read_listener_options(const ServiceOptions& options);

// --tls-certificate and --tls-key, which go together; none when neither is given.
Result<std::optional<server::TlsFiles>> read_tls_files(const ServiceOptions& options);

// --trusted-proxy, repeatable (in the environment a list separated by commas or spaces).
Result<server::TrustedProxies> read_trusted_proxies(const ServiceOptions& options);

}  // namespace koravent::services
