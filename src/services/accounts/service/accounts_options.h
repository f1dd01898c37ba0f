#pragma once

#include <string>
#include <vector>

#include "base/environment.h"
#include "base/result.h"
#include "services/accounts/service/accounts_server.h"
#include "services/service_common/service_program.h"

namespace koravent::accounts {

struct AccountsCommand {
  AccountsStartup startup;
  bool migrate_only = false;
};

// The service's name, what it is, and every flag it takes, as it reads them and as --help
// lists them.
const services::ServiceProgram& accounts_program();

// The service's flags, each also readable from KORAVENT_ACCOUNTS_<FLAG>; the signing secret only
// from KORAVENT_ACCOUNTS_JWT_SECRET or the file named by --secret-file.
Result<AccountsCommand> read_accounts_command(const std::vector<std::string>& arguments,
                                              const EnvLookup& environment);

}  // namespace koravent::accounts
