#pragma once

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

// POST /auth/v1/logout: ends the caller's session, named by its access token or, once that has
// expired, by a refresh token of the session in the body ({"refresh_token": …}). Its refresh
// tokens stop rotating and its access tokens are refused from then on. 204 when the session is
// ended (also when it had ended already).
server::HttpResponse log_out(const ApiContext& context, const server::HttpRequest& request);

}  // namespace koravent::accounts
