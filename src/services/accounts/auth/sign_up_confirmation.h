#pragma once

#include <string>

#include "services/accounts/api/api_context.h"
#include "services/accounts/database/database_errors.h"

namespace koravent::accounts {

// What following a sign-up link with a password came to.
struct Confirmation {
  enum class Outcome { confirmed, wrong_password, invalid_link, refused } outcome;
  std::string redirect_to;  // confirmed: what the sign-up asked for, not yet checked
  Refusal refusal{0, {}};   // refused: throttled, or the service in trouble
};

// Confirms the address of a sign-up link only for someone who also knows the account's current
// password: the mailbox and the password together prove the account theirs. The check is a
// sign-in's (same throttle); a wrong password leaves the link as it was. Confirming ends every
// earlier session of the account. Recovery links are not sign-up links: they stay unused.
Confirmation confirm_sign_up(const ApiContext& context, const std::string& token,
                             const std::string& password, const std::string& client);

}  // namespace koravent::accounts
