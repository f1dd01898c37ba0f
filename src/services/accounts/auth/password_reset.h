#pragma once

#include <boost/json/object.hpp>
#include <chrono>
#include <string>

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

inline constexpr std::chrono::seconds kRecoveryTokenLife{900};
inline constexpr const char* kRecoveryAudience = "recovery";

// A short-lived token that can only set a new password, for a recovery link just used
// ({link_id, user}, the answer of auth.use_email_link). Its audience keeps it out of every
// other route.
std::string recovery_access_token(const ApiContext& context, const boost::json::object& used_link);

// PUT /auth/v1/user {"password"}: only with a recovery token; sets the password once and ends
// every session of the account.
server::HttpResponse set_password_from_recovery(const ApiContext& context,
                                                const server::HttpRequest& request);

}  // namespace koravent::accounts
