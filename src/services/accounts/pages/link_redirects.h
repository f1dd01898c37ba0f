#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/accounts/service/accounts_settings.h"

namespace koravent::accounts {

// The service's own password-reset page under its public address.
std::string own_reset_page(const AccountsSettings& settings);

// The address a mailed link may send the browser on to: the requested one when it is exactly
// on the allow-list (or the service's own reset page); none for anything else, so the service
// is never an open redirect.
std::optional<std::string> allowed_redirect(const AccountsSettings& settings,
                                            std::string_view requested);

// The CSP form-action sources: 'self' and the origin of every allowed address, since a
// browser checks a form's redirect against them too.
std::string form_action_sources(const AccountsSettings& settings);

}  // namespace koravent::accounts
