#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "server/http_message.h"
#include "services/accounts/auth/passwords.h"
#include "services/accounts/database/pg_pool.h"
#include "services/accounts/service/accounts_settings.h"

namespace koravent::accounts {

// What the auth and REST routes share: settings, the database and the password hasher.
struct ApiContext {
  AccountsSettings settings;
  std::shared_ptr<PgPool> pool;
  std::shared_ptr<const Passwords> passwords;
};

// The token after "Bearer " in the authorization header; empty when there is none.
std::string bearer_text(const server::HttpRequest& request);

// The verified claims of the request's bearer token; none when missing or refused.
std::optional<boost::json::object> bearer_claims(const ApiContext& context,
                                                 const server::HttpRequest& request);

// A refusal in the auth form ({code, msg}) or the REST form ({code, message}).
server::HttpResponse auth_refusal(unsigned status, const std::string& sentence);
server::HttpResponse rest_refusal(unsigned status, const std::string& sentence);

}  // namespace koravent::accounts
