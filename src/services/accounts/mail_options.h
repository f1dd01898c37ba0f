#pragma once

#include <string>
#include <vector>

#include "common/environment.h"
#include "common/result.h"
#include "services/accounts/accounts_server.h"
#include "services/common/service_options.h"

namespace koravent::accounts {

// The flags for mail and mailed links: --smtp-url, --smtp-user, --smtp-password-file,
// --mail-from, --mail-dir, --public-url. --redirect-url may be given more than once and is
// taken out of the arguments first (KORAVENT_ACCOUNTS_REDIRECT_URL: addresses separated by
// spaces).
const std::vector<std::string>& mail_flag_names();
Result<std::vector<std::string>> take_redirect_urls(std::vector<std::string>& arguments,
                                                    const EnvLookup& environment);

// Fills the startup's mail transport, public address and redirect allow-list. A start needs
// exactly one transport; the SMTP password comes only from KORAVENT_ACCOUNTS_SMTP_PASSWORD or
// the file named by --smtp-password-file.
Result<bool> read_mail_options(const services::ServiceOptions& options,
                               const EnvLookup& environment, std::vector<std::string> redirect_urls,
                               AccountsStartup& startup);

}  // namespace koravent::accounts
