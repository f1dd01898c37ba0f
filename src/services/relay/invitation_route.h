#pragma once

#include <memory>

#include "common/clock.h"
#include "services/relay/account_checks.h"
#include "services/relay/account_service_client.h"
#include "services/relay/relay_options.h"

namespace koravent::relay {

// POST /v1/team/invitations from the settings page (its CORS preflight included): the body and
// the bearer token are checked here, then "create_organisation_invitation" runs with the caller's
// token, so the account service decides who may invite whom. 201 {invitationId, email, role}; the
// service's refusal with its status and sentence; 503 when it cannot be reached. Every refusal
// is JSON with a `message`.
InvitationHandler make_invitation_handler(std::shared_ptr<const AccountServiceClient> client,
                                          const RelayOptions& options, SystemClock clock);

}  // namespace koravent::relay
