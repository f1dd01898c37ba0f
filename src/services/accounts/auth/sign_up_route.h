#pragma once

#include <string>

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

// POST /auth/v1/signup {email, password, data}. Everything is checked before anything is
// written; a sign-up then either takes effect whole or changes nothing. Outside test mode it
// answers without tokens ({email, user_metadata}: only what the caller sent) and the mailed link
// with the password confirms the address; in test mode it signs in at once.
server::HttpResponse sign_up(const ApiContext& context, const server::HttpRequest& request,
                             const std::string& client);

}  // namespace koravent::accounts
