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
  // matched on a sign-up link: the pending sign-up whose password it was; none for the
  // account's own
  std::optional<std::string> pending;
  bool confirmed = false;  // matched: the address is proved
};

// A sign-in's password check: admitted by the sign-in throttle (failures per client key across
// e-mails and per e-mail and client key, counted before the check in one step with the
// admission; see auth.admit_password_check), the password checked against the account's hash
// (or a stand-in, so an unknown e-mail costs as much), and the slots given back when it matched.
// `client` is the client's key as text (server::client_key_text).
PasswordCheck check_sign_in_password(const ApiContext& context, const std::string& email,
                                     const std::string& password, const std::string& client);

// The check on the page of a sign-up link of an unconfirmed address: tries count per link and
// client, and the password may be the account's or that of any pending sign-up of the address.
// A link that cannot be used is refused (400) before any password is checked.
PasswordCheck check_link_password(const ApiContext& context, const std::string& link_hash,
                                  const std::string& password, const std::string& client);

}  // namespace koravent::accounts
