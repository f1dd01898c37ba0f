#pragma once

#include <string>

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

inline constexpr std::string_view kAuthPrefix = "/auth/v1/";

// Sign-in, refresh, current user, sign-up, recovery and e-mail confirmation under /auth/v1/.
// Blocking (database and password hashing): runs on a worker thread.
server::HttpResponse handle_auth(const ApiContext& context, const server::HttpRequest& request,
                                 const std::string& remote_address);

}  // namespace koravent::accounts
