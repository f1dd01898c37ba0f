#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "server/tls_context.h"
#include "server/trusted_proxies.h"
#include "services/service_common/service_options.h"

namespace koravent::services {

// What both services take about their port: --address and --port, --tls-certificate with
// --tls-key, and --trusted-proxy (repeatable). Their flags are listener_flags().
struct ListenerOptions {
  std::string address;
  unsigned short port = 0;
  std::optional<server::TlsFiles> tls;
  server::TrustedProxies trusted_proxies;
};

// The listener's flags: --address (127.0.0.1), --port with the service's own default, then TLS
// and the trusted proxies. The flags keep a view of `default_port`: a literal.
std::vector<Flag> listener_flags(std::string_view default_port);

Result<ListenerOptions> read_listener_options(const ServiceOptions& options);

}  // namespace koravent::services
