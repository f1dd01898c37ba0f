/*
 * Signs a short-lived token naming the account and the recovery link it came from, and later
 * accepts that token as proof for a password change. Both halves share the issuer, secret,
 * audience and clock, so what the first signs the second can verify. The checks run from cheap to
 * costly: token, claims, password length, hash, and last the database call.
 */
#include "services/accounts/auth/password_reset.h"

#include "services/accounts/auth/auth_call.h"
#include "services/service_common/json_text.h"
#include "services/service_common/jwt.h"

namespace koravent::accounts {

namespace json = boost::json;
using server::HttpRequest;
using server::HttpResponse;

std::string recovery_access_token(const ApiContext& context, const json::object& used_link) {
  const json::object& user = used_link.at("user").as_object();
  // With a life of 900 seconds, a token issued at second 1000 carries iat 1000 and exp 1900.
  const auto issued =
      std::chrono::duration_cast<std::chrono::seconds>(context.settings.clock().time_since_epoch())
          .count();
  const json::object claims{{"iss", context.settings.issuer},
                            {"aud", kRecoveryAudience},
                            {"sub", user.at("id")},
                            {"email", user.at("email")},
                            {"link_id", used_link.at("link_id")},
                            {"iat", issued},
                            {"exp", issued + kRecoveryTokenLife.count()}};
  return services::sign_token(claims, context.settings.secret);
}

HttpResponse set_password_from_recovery(const ApiContext& context, const HttpRequest& request) {
  const std::string token = bearer_text(request);
  auto claims = services::verify_token(token, context.settings.secret,
                                       {context.settings.issuer, kRecoveryAudience},
                                       context.settings.clock());
  if (!claims.ok()) {
    // A bearer that is valid for the ordinary routes is a known caller with the wrong kind of
    // token, hence 403 and a hint instead of 401.
    if (bearer_claims(context, request)) {
      return auth_refusal(403,
                          "Open the password reset link from your email to set a new "
                          "password.");
    }
    return auth_refusal(401, "Invalid or expired token");
  }
  const auto* link = claims.value().if_contains("link_id");
  const auto* account = claims.value().if_contains("sub");
  // A good signature does not prove which claims are present, and as_string below throws on any
  // other kind of value.
  if (link == nullptr || !link->is_string() || account == nullptr || !account->is_string()) {
    return auth_refusal(401, "Invalid or expired token");
  }
  const auto password = services::text_field(services::object_of(request.body()), "password");
  // A missing password is refused here too, which is what allows the plain dereference on the next
  // line.
  if (const auto refusal = new_password_refusal(password)) return auth_refusal(422, *refusal);
  const auto hash = context.passwords->hash(*password);
  if (!hash) return auth_refusal(503, "The account service is temporarily unavailable.");
  // The token's life goes along as the text "900 seconds", which the statement casts to an
  // interval.
  auto changed = auth_call(
      context, "select auth.set_recovered_password($1::uuid, $2::uuid, $3, $4::interval)::text",
      {std::string(link->as_string()), std::string(account->as_string()), *hash,
       std::to_string(kRecoveryTokenLife.count()) + " seconds"});
  if (!changed.ok()) return auth_refusal_of(changed.error());
  return server::json_response(200, changed.value());
}

}  // namespace koravent::accounts
