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

  // Set once, before the first request, when the address was left to the bound port.
  void set_public_url(std::string url) { context_.settings.public_url = std::move(url); }
  const std::string& public_url() const { return context_.settings.public_url; }

 private:
  ApiContext context_;
};

}  // namespace koravent::accounts
