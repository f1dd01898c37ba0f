#pragma once

#include <memory>
#include <string>

#include "services/accounts/api_context.h"

namespace koravent::accounts {

// The whole contract of the account service, request in, response out: the public key check,
// CORS, and the auth and REST routes. `handle` blocks on the database; call it off the
// network threads.
class AccountsApi {
 public:
  AccountsApi(AccountsSettings settings, std::shared_ptr<PgPool> pool);

  services::HttpResponse handle(const services::HttpRequest& request,
                                const std::string& remote_address) const;

 private:
  ApiContext context_;
};

}  // namespace koravent::accounts
