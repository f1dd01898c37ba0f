/*
 * Decides which addresses stay in a view, go to the system browser or are blocked, and builds full
 * app addresses from relative ones. The decisions rest on parsed URLs, and text that does not
 * parse is refused.
 */
#include "shell/navigation_policy.h"

#include <boost/url/parse.hpp>
#include <string>

#include "config/identity.h"

namespace koravent::shell {

bool is_app_origin(std::string_view uri) {
  auto parsed = boost::urls::parse_uri(uri);
  // The host must match in full, and a user name or port disqualifies the address.
  return parsed && parsed->scheme() == config::kScheme && parsed->encoded_host() == "localhost" &&
         !parsed->has_userinfo() && !parsed->has_port();
}

NavigationVerdict classify_navigation(std::string_view uri) {
  if (is_app_origin(uri)) return NavigationVerdict::Allow;
  auto parsed = boost::urls::parse_uri(uri);
  if (!parsed) return NavigationVerdict::Block;
  const auto scheme = parsed->scheme();
  if (scheme == "http" || scheme == "https") return NavigationVerdict::OpenExternally;
  // The blank document WebKit uses for fresh views stays inside the view.
  if (uri == "about:blank") return NavigationVerdict::Allow;
  return NavigationVerdict::Block;
}

bool is_app_relative(std::string_view address) {
  // "//host/x" is a valid relative reference, yet it names a host.
  if (address.empty() || address.starts_with("//") || address.starts_with("\\")) return false;
  auto parsed = boost::urls::parse_relative_ref(address);
  return parsed && !parsed->has_authority();
}

std::string app_address(std::string_view relative) {
  std::string address(config::kOrigin);
  // "index.html" and "/index.html" thus give the same address.
  if (!relative.starts_with("/")) address += '/';
  address += relative;
  return address;
}

}  // namespace koravent::shell
