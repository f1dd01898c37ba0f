#pragma once

#include <string>
#include <vector>

#include "base/environment.h"
#include "base/result.h"
#include "services/accounts/service/accounts_server.h"
#include "services/service_common/service_options.h"

namespace koravent::accounts {

// The flags for mail and mailed links: --smtp-url, --smtp-user, --smtp-password-file,
// --mail-from, --mail-dir, --public-url, and --redirect-url, which may be given more than once
// (KORAVENT_ACCOUNTS_REDIRECT_URL: addresses separated by spaces or commas).
const std::vector<services::Flag>& mail_flags();

// Fills the startup's mail transport, public address and redirect allow-list. A start needs
// exactly one transport; the SMTP password comes only from KORAVENT_ACCOUNTS_SMTP_PASSWORD or
// the file named by --smtp-password-file.
Result<bool> read_mail_options(const services::ServiceOptions& options,
                               const EnvLookup& environment, AccountsStartup& startup);

}  // namespace koravent::accounts
