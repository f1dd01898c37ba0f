#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "services/relay/account_checks.h"
#include "services/relay/account_service_client.h"
#include "services/relay/relay_options.h"

namespace koravent::relay {

// Runs one of the account service's procedures for a caller, as
// AccountServiceClient::call_procedure does.
using CallProcedure =
    std::function<void(std::string_view procedure, const std::string& token, std::string body,
                       std::function<void(Result<AccountServiceAnswer>)> done)>;

// POST /v1/team/invitations from the settings page (its CORS preflight included): the body and
// the bearer token are checked here, then "create_organisation_invitation" runs with the caller's
// token, so the account service decides who may invite whom. 201 {invitationId, email, role}; the
// service's refusal with its status and sentence; 503 when it cannot be reached. Every refusal
// is JSON with a `message`. Calls go through `call_procedure` (a stand-in in the fuzz target).
InvitationHandler make_invitation_handler(CallProcedure call_procedure, const RelayOptions& options,
                                          SystemClock clock);

// The same through the account service's client.
inline InvitationHandler make_invitation_handler(std::shared_ptr<const AccountServiceClient> client,
                                                 const RelayOptions& options, SystemClock clock) {
  return make_invitation_handler(
      [client = std::move(client)](std::string_view procedure, const std::string& token,
                                   std::string body,
                                   std::function<void(Result<AccountServiceAnswer>)> done) {
        client->call_procedure(procedure, token, std::move(body), std::move(done));
      },
      options, std::move(clock));
}

}  // namespace koravent::relay
