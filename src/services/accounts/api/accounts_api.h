#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "services/accounts/admission/request_gate.h"
#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

// The whole contract of the account service, request in, response out: the public key check,
// CORS, and the auth and REST routes. `handle` blocks on the database; call it off the
// network threads.
class AccountsApi {
 public:
  AccountsApi(AccountsSettings settings, std::shared_ptr<PgPool> pool);

  // `client` is the client's key as text (server::client_key_text), for the throttles. A
  // request's body may be taken on the way.
  server::HttpResponse handle(server::HttpRequest& request, const std::string& client) const;

  // Before any body is read: what the request may send, or its refusal (see judge_header).
  std::variant<BodyAllowance, server::HttpResponse> judge_header(
      const server::HttpRequest& header) const;
  // Before a signed-in body is read: the refusal when the session has ended. Blocks on the
  // database.
  std::optional<server::HttpResponse> ended_session_refusal(
      const server::HttpRequest& header) const;

  // Set once, before the first request, when the address was left to the bound port.
  void set_public_url(std::string url) { context_.settings.public_url = std::move(url); }
  const std::string& public_url() const { return context_.settings.public_url; }

 private:
  ApiContext context_;
};

}  // namespace koravent::accounts
