/*
 * Matches requested redirect addresses against the configured ones as whole strings, with no
 * normalising, and turns the same list into form-action sources.
 */
#include "services/accounts/pages/link_redirects.h"

#include <boost/url/parse.hpp>

namespace koravent::accounts {

std::string own_reset_page(const AccountsSettings& settings) {
  return settings.public_url + "/account/reset-password";
}

std::optional<std::string> allowed_redirect(const AccountsSettings& settings,
                                            std::string_view requested) {
  if (requested.empty()) return std::nullopt;
  if (requested == own_reset_page(settings)) return std::string(requested);
  for (const auto& allowed : settings.redirect_urls) {
    if (requested == allowed) return allowed;
  }
  return std::nullopt;
}

std::string form_action_sources(const AccountsSettings& settings) {
  std::string sources = "'self'";
  for (const auto& allowed : settings.redirect_urls) {
    auto url = boost::urls::parse_absolute_uri(allowed);
    // An entry that does not parse as an absolute URI adds no source; the others do not depend on
    // it.
    if (!url) continue;
    sources += " " + std::string(url->scheme()) + "://" + std::string(url->encoded_authority());
  }
  return sources;
}

}  // namespace koravent::accounts
