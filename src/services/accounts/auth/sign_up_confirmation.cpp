/*
 * Confirms a sign-up in two steps: the password is checked against the link, then the link is used
 * with the hash and pending sign-up that matched. Refusals from either step are sorted by status,
 * and those without an outcome of their own keep their sentence.
 */
#include "services/accounts/auth/sign_up_confirmation.h"

#include <boost/json/parse.hpp>

#include "services/accounts/auth/auth_call.h"
#include "services/accounts/auth/password_check.h"
#include "services/accounts/auth/session_tokens.h"
#include "services/service_common/json_text.h"

namespace koravent::accounts {

Confirmation confirm_sign_up(const ApiContext& context, const std::string& token,
                             const std::string& password, const std::string& client) {
  using Outcome = Confirmation::Outcome;
  // An empty token would still hash to a normal digest, so it is stopped before any lookup.
  if (token.empty()) return {Outcome::invalid_link};
  const std::string link_hash = stored_token_hash(token);
  const PasswordCheck check = check_link_password(context, link_hash, password, client);
  if (check.outcome == PasswordCheck::Outcome::refused) {
    if (check.refusal->status == 400) return {Outcome::invalid_link};
    return {Outcome::refused, {}, *check.refusal};
  }
  if (check.outcome == PasswordCheck::Outcome::wrong) return {Outcome::wrong_password};
  // Sends the hash that matched, which lets the statement notice that it was replaced since the
  // check.
  auto used = auth_call(context, "select auth.use_signup_link($1, $2, $3::uuid)::text",
                        {link_hash, check.stored_hash, check.pending});
  if (!used.ok()) {
    const Refusal refusal = refusal_of(used.error());
    // 401: the password matched was replaced meanwhile (another sign-up confirmed first).
    if (refusal.status == 401) return {Outcome::wrong_password};
    if (refusal.status == 400) return {Outcome::invalid_link};
    return {Outcome::refused, {}, refusal};
  }
  boost::system::error_code error;
  // The link is already used here, so an unreadable answer must not turn success into failure:
  // this overload reports errors without throwing, and the defaults stay.
  const auto link = boost::json::parse(used.value(), error);
  Confirmation confirmed{Outcome::confirmed};
  if (!error && link.is_object()) {
    confirmed.redirect_to = services::text_field(link.as_object(), "redirect_to").value_or("");
    if (const auto* removed = link.as_object().if_contains("removed");
        removed != nullptr && removed->is_int64()) {
      confirmed.removed = removed->as_int64();
    }
  }
  return confirmed;
}

}  // namespace koravent::accounts
