/*
 * Turns the port's options into one ListenerOptions value, TLS before proxies, and stops at the
 * first that fails. No file is opened here; the certificate and key pass on as given.
 */
#include "services/common/listener_options.h"

namespace koravent::services {

using server::TlsFiles;
using server::TrustedProxies;

Result<ListenerOptions> read_listener_options(const ServiceOptions& options) {
  ListenerOptions listener;
  auto tls = read_tls_files(options);
  if (!tls.ok()) return fail(tls.error());
  listener.tls = std::move(tls.value());
  auto proxies = read_trusted_proxies(options);
  if (!proxies.ok()) return fail(proxies.error());
  listener.trusted_proxies = std::move(proxies.value());
  return listener;
}

Result<std::optional<server::TlsFiles>> read_tls_files(const ServiceOptions& options) {
  const auto certificate = options.text("tls-certificate");
  const auto key = options.text("tls-key");
  // A certificate alone compares true with false and fails; both or neither pass.
  if (certificate.has_value() != key.has_value()) {
    return fail("--tls-certificate and --tls-key go together");
  }
  // The check above makes a missing certificate mean a missing key too.
  if (!certificate) return std::optional<server::TlsFiles>();
  return std::optional<server::TlsFiles>(server::TlsFiles{*certificate, *key});
}

Result<server::TrustedProxies> read_trusted_proxies(const ServiceOptions& options) {
  return server::TrustedProxies::parse(options.texts("trusted-proxy"));
}

}  // namespace koravent::services
