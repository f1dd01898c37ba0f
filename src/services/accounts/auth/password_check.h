#pragma once

#include <optional>
#include <string>

#include "services/accounts/api/api_context.h"
#include "services/accounts/database/database_errors.h"

namespace koravent::accounts {

// What a password check of an account found.
struct PasswordCheck {
  enum class Outcome { matched, wrong, refused } outcome = Outcome::wrong;
  std::optional<Refusal> refusal;  // refused: throttled, or the database's trouble
  std::string user_id;             // matched
  std::string stored_hash;         // matched: the hash the password was checked against
  bool confirmed = false;          // matched: the address is proved
};

// A sign-in's password check: admitted by the sign-in throttle (failures per client address
// and per e-mail, counted before the check in one step with the admission), the password
// checked against the account's hash (or a stand-in, so an unknown e-mail costs as much), and
// the slot given back when it matched.
PasswordCheck check_sign_in_password(const ApiContext& context, const std::string& email,
                                     const std::string& password, const std::string& client);

// The same check for the account whose unconfirmed address a sign-up link proves. A link that
// cannot be used is refused (400) before any password is checked.
PasswordCheck check_link_password(const ApiContext& context, const std::string& link_hash,
                                  const std::string& password, const std::string& client);

}  // namespace koravent::accounts
