/*
 * Supplies the endpoint and key an update uses, and decides which addresses may be fetched.
 */
#include "shell/updater/update_sources.h"

#include <boost/url/parse.hpp>

#include "config/updater_settings.h"

namespace koravent::shell {

bool UpdateSources::allows(std::string_view url) const {
  const auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed) return false;
  const auto scheme = parsed->scheme_id();
  if (!loopback_only) return scheme == boost::urls::scheme::https;
  if (scheme != boost::urls::scheme::https && scheme != boost::urls::scheme::http) return false;
  const auto host = parsed->encoded_host_address();
  return host == "127.0.0.1" || host == "::1";
}

UpdateSources compiled_in_update_sources() {
  return UpdateSources{config::update_endpoint(), std::string(config::kUpdatePublicKey), false};
}

UpdateSources update_sources_for_tests(const EnvLookup& env) {
  auto sources = compiled_in_update_sources();
  sources.endpoint = env("KORAVENT_UPDATE_ENDPOINT").value_or(sources.endpoint);
  sources.public_key = env("KORAVENT_UPDATE_PUBKEY").value_or(sources.public_key);
  // Set whatever the environment holds, so the compiled-in endpoint is held to loopback as well
  // when it is the fallback.
  sources.loopback_only = true;
  return sources;
}

}  // namespace koravent::shell
