#pragma once

#include <memory>
#include <string_view>

#include "base/result.h"
#include "services/relay/account_checks.h"
#include "services/relay/account_service_client.h"

namespace koravent::relay {

// The verdict on the answer of "list_my_organisations" for a room of `organisation` (lower
// case): 401/403 signed out; 429, another refusal, an unreadable answer or none at all
// unavailable; the workspace missing from the list, or held only as a viewer, forbidden.
OrganisationVerdict organisation_verdict(const Result<AccountServiceAnswer>& answer,
                                         std::string_view organisation);

// Asks the account service for the caller's workspaces with the caller's verified token; only
// that token leaves the relay.
OrganisationCheck make_organisation_check(std::shared_ptr<const AccountServiceClient> client);

}  // namespace koravent::relay
