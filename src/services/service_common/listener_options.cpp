/*
 * Lists the flags that describe a service's port and reads the parsed options back into a
 * ListenerOptions. The names in the flag table are the same ones the reader looks up, so a flag
 * renamed in one place must be renamed in the other. Reading stops at the first refusal, in the
 * order port, TLS pair, proxies; the address is passed on as text.
 */
#include "services/service_common/listener_options.h"

namespace koravent::services {

namespace {

// --tls-certificate and --tls-key, which go together; none when neither is given.
Result<std::optional<server::TlsFiles>> read_tls_files(const ServiceOptions& options) {
  const auto certificate = options.text("tls-certificate");
  const auto key = options.text("tls-key");
  // Presence is compared, not content: `--tls-key=` with an empty value still counts as given.
  if (certificate.has_value() != key.has_value()) {
    return fail("--tls-certificate and --tls-key go together");
  }
  if (!certificate) return std::optional<server::TlsFiles>();
  return std::optional<server::TlsFiles>(server::TlsFiles{*certificate, *key});
}

}  // namespace

std::vector<Flag> listener_flags(std::string_view default_port) {
  return {{"address", "ADDRESS", "127.0.0.1", "IP address to listen on"},
          {"port", "N", default_port, "port to listen on; 0 takes a free one"},
          {"tls-certificate", "FILE", "",
           "PEM certificate chain; with --tls-key the port serves only TLS"},
          {"tls-key", "FILE", "", "PEM private key of --tls-certificate"},
          {"trusted-proxy", "CIDR", "",
           "a reverse proxy whose connections' X-Forwarded-For names the client",
           Flag::Use::repeatable}};
}

Result<ListenerOptions> read_listener_options(const ServiceOptions& options) {
  ListenerOptions listener;
  listener.address = options.value("address");
  auto port = options.number("port", 0, 65535);
  if (!port.ok()) return fail(port.error());
  // The cast loses nothing, since number() has already refused whatever lies outside 0 to 65535.
  listener.port = static_cast<unsigned short>(port.value());
  auto tls = read_tls_files(options);
  if (!tls.ok()) return fail(tls.error());
  listener.tls = std::move(tls.value());
  // Repeatable; in the environment a list separated by commas or spaces.
  auto proxies = server::TrustedProxies::parse(options.texts("trusted-proxy"));
  if (!proxies.ok()) return fail(proxies.error());
  listener.trusted_proxies = std::move(proxies.value());
  return listener;
}

}  // namespace koravent::services
