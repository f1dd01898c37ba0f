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
  if (token.empty()) return {Outcome::invalid_link};
  const std::string link_hash = stored_token_hash(token);
  const PasswordCheck check = check_link_password(context, link_hash, password, client);
  if (check.outcome == PasswordCheck::Outcome::refused) {
    if (check.refusal->status == 400) return {Outcome::invalid_link};
    return {Outcome::refused, {}, *check.refusal};
  }
  if (check.outcome == PasswordCheck::Outcome::wrong) return {Outcome::wrong_password};
  auto used = auth_call(context, "select auth.use_signup_link($1, $2)::text",
                        {link_hash, check.stored_hash});
  if (!used.ok()) {
    const Refusal refusal = refusal_of(used.error());
    // 401: a sign-up changed the password meanwhile (and voided this link with it).
    if (refusal.status == 401) return {Outcome::wrong_password};
    if (refusal.status == 400) return {Outcome::invalid_link};
    return {Outcome::refused, {}, refusal};
  }
  boost::system::error_code error;
  const auto link = boost::json::parse(used.value(), error);
  std::string redirect_to;
  if (!error && link.is_object()) {
    redirect_to = services::text_field(link.as_object(), "redirect_to").value_or("");
  }
  return {Outcome::confirmed, redirect_to};
}

}  // namespace koravent::accounts
