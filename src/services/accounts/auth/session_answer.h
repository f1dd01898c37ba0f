#pragma once

#include <string>

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

// The token answer of a sign-in, refresh or test-mode sign-up, for a session the database
// opened ({"user": …, "session_id": …}): a new access token with the refresh token.
server::HttpResponse session_answer(const ApiContext& context, const std::string& opened,
                                    const std::string& refresh_token);

}  // namespace koravent::accounts
