/*
 * Handles a sign-up in stages: checks on the body alone, then admission and a look for an existing
 * account, then the password hash and the one statement that creates the sign-up. Each database
 * step is an auth_call of its own, so a refusal before the last one creates no sign-up. Whether
 * refresh_hash is filled decides both what the last statement receives and which answer goes out.
 */
#include "services/accounts/auth/sign_up_route.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <variant>

#include "services/accounts/api/request_query.h"
#include "services/accounts/auth/auth_call.h"
#include "services/accounts/auth/session_answer.h"
#include "services/accounts/auth/session_tokens.h"
#include "services/accounts/auth/sign_up_details.h"
#include "services/accounts/pages/link_redirects.h"
#include "services/service_common/email_address.h"
#include "services/service_common/json_text.h"

namespace koravent::accounts {

namespace json = boost::json;
using server::HttpRequest;
using server::HttpResponse;

namespace {

constexpr const char* kAlreadyRegistered = "User already registered";

// Looks only for fields that do not belong; absent ones are left to the checks in sign_up.
bool only_known_fields(const json::object& body) {
  for (const auto& [key, value] : body) {
    if (key != "email" && key != "password" && key != "data") return false;
  }
  return true;
}

}  // namespace

HttpResponse sign_up(const ApiContext& context, const HttpRequest& request,
                     const std::string& client) {
  const json::object body = services::object_of(request.body());
  const auto email = services::text_field(body, "email");
  const auto password = services::text_field(body, "password");
  // Checked before anything is hashed or asked of the database: a long text would only cost.
  if (email && email->size() > services::kEmailLimit) {
    return auth_refusal(422, "Enter a valid email address.");
  }
  // A missing address goes on as empty text and is left to the form check below. From here on only
  // the normalised form is used, so that lookup and creation agree.
  const std::string account = services::normalised_email(email.value_or(""));
  if (!services::is_email_address(account)) {
    return auth_refusal(422, "Enter a valid email address.");
  }
  if (const auto refusal = new_password_refusal(password)) return auth_refusal(422, *refusal);
  const auto details = read_sign_up_details(body.if_contains("data"));
  if (const auto* refusal = std::get_if<DetailsRefusal>(&details)) {
    return auth_refusal(422, refusal->sentence);
  }
  if (!only_known_fields(body)) return auth_refusal(422, "The sign-up details cannot be accepted.");
  // The refusal alternative has returned above, so get cannot throw; the reference stays valid as
  // long as details does.
  const std::string& metadata = std::get<std::string>(details);

  // Admission comes before the lookup and the hash, so a caller who is turned away costs neither.
  auto admitted = auth_call(context, "select auth.admit_sign_up($1, $2)",
                            {client, std::to_string(context.settings.sign_up_limit)});
  if (!admitted.ok()) return auth_refusal_of(admitted.error());
  auto found = auth_call(context, "select auth.registered_account($1)::text", {account});
  if (!found.ok()) return auth_refusal_of(found.error());
  // Empty text means that no account has this address.
  if (!found.value().empty()) {
    const json::object record = json::parse(found.value()).as_object();
    // In test mode an unconfirmed account is refused as well, because a sign-up there signs in at
    // once without waiting for the mailbox.
    if (record.at("confirmed").as_bool() || context.settings.test_mode) {
      return auth_refusal(422, kAlreadyRegistered);
    }
  }
  // Of an unconfirmed address this changes nothing yet: the sign-up waits beside the account
  // until the mailbox's owner confirms it (auth.sign_up).
  const auto hash = context.passwords->hash(*password);
  if (!hash) return auth_refusal(503, "The account service is temporarily unavailable.");

  const std::string refresh_token = new_opaque_token();
  std::optional<std::string> refresh_hash;
  // Without early tokens the hash stays unset, and the refresh token made above is simply dropped.
  if (context.settings.tokens_before_confirmation()) {
    refresh_hash = stored_token_hash(refresh_token);
  }
  const std::string link_token = new_opaque_token();
  // The link token goes in twice: as the hash that a later use is matched against, and in plain
  // text for the mailed link.
  auto created =
      auth_call(context, "select auth.sign_up($1, $2, $3::jsonb, $4, $5, $6, $7, $8, $9)::text",
                {account, *hash, metadata, refresh_hash, stored_token_hash(link_token), link_token,
                 allowed_redirect(context.settings,
                                  query_value(request.target(), "redirect_to").value_or("")),
                 client, context.settings.test_mode ? "true" : "false"});
  if (!created.ok()) return auth_refusal_of(created.error());
  // session_answer needs a session_id in the record, so it is called only when a refresh hash was
  // sent.
  if (refresh_hash) return session_answer(context, created.value(), refresh_token);
  // Only what this caller sent: whoever registered the address before stays unknown to them.
  const json::object answer{{"email", account}, {"user_metadata", json::parse(metadata)}};
  return server::json_response(200, json::serialize(answer));
}

}  // namespace koravent::accounts
