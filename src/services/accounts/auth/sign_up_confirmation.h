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
  // confirmed: places in the account's workspaces and invitations that the proof took back
  long long removed = 0;
};

// Confirms the address of a sign-up link only for someone who also knows a password of the
// address: the account's own, or that of one of its pending sign-ups, which the account then
// takes. Any live sign-up link of the address proves the mailbox; the password says whose
// sign-up it is. Tries count per link and client; a wrong password leaves the link as it was.
// Confirming proves the address (auth.prove_address): every earlier session ends, and what
// others could have set up in the account goes. Recovery links are not sign-up links: they
// stay unused.
Confirmation confirm_sign_up(const ApiContext& context, const std::string& token,
                             const std::string& password, const std::string& client);

}  // namespace koravent::accounts
