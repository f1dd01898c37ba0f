/*
 * Answers the auth routes: handle_auth picks a handler by path and method, and the handler checks
 * its input, calls a database procedure and shapes the reply. Sign-in and refresh both end in
 * session_answer, which gets the record the database returned and the plain refresh token, while
 * the database was given only that token's hash. Handlers keep no state between requests; what
 * must be remembered, such as sessions and counted tries, goes through the procedures. Input that
 * can be refused by its form alone is refused before the database is asked.
 */
#include "services/accounts/auth/auth_routes.h"

#include <boost/json/parse.hpp>
#include <boost/url/parse.hpp>

#include "services/accounts/api/request_query.h"
#include "services/accounts/auth/auth_call.h"
#include "services/accounts/auth/logout_route.h"
#include "services/accounts/auth/password_check.h"
#include "services/accounts/auth/password_reset.h"
#include "services/accounts/auth/session_answer.h"
#include "services/accounts/auth/session_tokens.h"
#include "services/accounts/auth/sign_up_confirmation.h"
#include "services/accounts/auth/sign_up_route.h"
#include "services/accounts/pages/link_redirects.h"
#include "services/service_common/email_address.h"
#include "services/service_common/json_text.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
namespace json = boost::json;
using server::HttpRequest;
using server::HttpResponse;
using services::text_field;

namespace {

constexpr const char* kBadCredentials = "Invalid login credentials";
constexpr const char* kInvalidLink = "Email link is invalid or has expired";

HttpResponse password_grant(const ApiContext& context, const HttpRequest& request,
                            const std::string& client) {
  const json::object body = services::object_of(request.body());
  const auto email = text_field(body, "email");
  const auto password = text_field(body, "password");
  if (!email || !password) return auth_refusal(400, "Enter your email and password.");
  // An address no account can have is refused before anything is counted, hashed or asked of
  // the database.
  const std::string account = services::normalised_email(*email);
  // The words are those of a wrong password, so the answer does not set such an address apart.
  if (!services::is_email_address(account)) return auth_refusal(400, kBadCredentials);
  const PasswordCheck check = check_sign_in_password(context, account, *password, client);
  if (check.outcome == PasswordCheck::Outcome::refused) {
    // The refusal can be read without a test: check_sign_in_password sets it whenever the outcome
    // is refused.
    return auth_refusal(check.refusal->status, check.refusal->sentence);
  }
  if (check.outcome == PasswordCheck::Outcome::wrong) return auth_refusal(400, kBadCredentials);
  // Comes after the password check on purpose: only a caller who knows the password learns that
  // the address is still unconfirmed.
  if (!check.confirmed && !context.settings.tokens_before_confirmation()) {
    return auth_refusal(400, "Email not confirmed");
  }
  // The plain token exists only in this call and in the answer. The database gets its hash, so a
  // client that loses the token cannot be given it again.
  const std::string refresh_token = new_opaque_token();
  auto opened = auth_call(context, "select auth.open_session($1, $2)::text",
                          {check.user_id, stored_token_hash(refresh_token)});
  if (!opened.ok()) return auth_refusal_of(opened.error());
  return session_answer(context, opened.value(), refresh_token);
}

HttpResponse refresh_grant(const ApiContext& context, const HttpRequest& request) {
  const auto presented = text_field(services::object_of(request.body()), "refresh_token");
  if (!presented || presented->empty()) return auth_refusal(400, "Refresh token is missing.");
  // The successor is made before the old token is judged, because the procedure takes both hashes
  // and swaps them in one step. When it refuses, the new token is simply dropped and never reaches
  // the client.
  const std::string refresh_token = new_opaque_token();
  // The grace period travels as text for the interval cast: a count of 10 becomes "10 seconds".
  // The last argument is the setting turned round: "false" when tokens may be had before
  // confirmation, "true" when the address must be confirmed first.
  auto rotated =
      auth_call(context, "select auth.refresh($1, $2, $3::interval, $4)::text",
                {stored_token_hash(*presented), stored_token_hash(refresh_token),
                 std::to_string(context.settings.refresh_reuse_grace.count()) + " seconds",
                 context.settings.tokens_before_confirmation() ? "false" : "true"});
  if (!rotated.ok()) return auth_refusal_of(rotated.error());
  const json::object record = json::parse(rotated.value()).as_object();
  // A refusal can arrive in two ways: as a database error, handled above, or as a successful
  // result whose record has a "refused" text. The second must be looked for before session_answer,
  // which would otherwise be handed a record without a session.
  if (const auto* refused = record.if_contains("refused")) {
    return auth_refusal(400, std::string(refused->as_string()));
  }
  return session_answer(context, rotated.value(), refresh_token);
}

HttpResponse current_user(const ApiContext& context, const HttpRequest& request) {
  const auto claims = bearer_claims(context, request);
  if (!claims) return auth_refusal(401, "Invalid or expired token");
  // A token can verify after its session has been signed out, so the session id is sent along with
  // the user id and the database decides whether the session is live.
  auto user = auth_call(context, "select auth.live_session_user($1::uuid, $2::uuid)::text",
                        {std::string(claims->at("session_id").as_string()),
                         std::string(claims->at("sub").as_string())});
  if (!user.ok()) return auth_refusal_of(user.error());
  return server::json_response(200, user.value());
}

HttpResponse recover(const ApiContext& context, const HttpRequest& request,
                     const std::string& client) {
  const auto email = text_field(services::object_of(request.body()), "email");
  if (!email || email->empty()) return auth_refusal(400, "Enter your email address.");
  const std::string account = services::normalised_email(*email);
  if (!services::is_email_address(account))
    return auth_refusal(400, "Enter a valid email address.");
  // An address off the allow-list is not refused (that would tell nothing new) but replaced by
  // the service's own reset page.
  const std::string redirect_to =
      allowed_redirect(context.settings, query_value(request.target(), "redirect_to").value_or(""))
          .value_or(own_reset_page(context.settings));
  // Unlike a refresh token, this one is passed both as a hash and as plain text. The two must come
  // from the same token, or the mailed link would not match what is stored.
  const std::string link_token = new_opaque_token();
  auto recorded =
      auth_call(context, "select auth.recover($1, $2, $3, $4, $5, $6, $7)",
                {account, client, redirect_to, std::to_string(context.settings.recovery_limit),
                 std::to_string(context.settings.recovery_address_limit),
                 stored_token_hash(link_token), link_token});
  if (!recorded.ok()) return auth_refusal_of(recorded.error());
  // What the procedure returned is not looked at: once it succeeds, the body is "{}" whatever it
  // found, and so says nothing about whether the address has an account.
  return server::json_response(200, "{}");
}

// {type: "signup", token, password}: a sign-up link confirmed as the page confirms it. Other
// links, and a request that does not say it is for a sign-up, are not taken here; the link stays
// usable.
HttpResponse verify(const ApiContext& context, const HttpRequest& request,
                    const std::string& client) {
  const json::object body = services::object_of(request.body());
  const auto type = text_field(body, "type");
  const auto token = text_field(body, "token");
  const auto password = text_field(body, "password");
  // type is an optional, and an absent one compares unequal to "signup", so a request that leaves
  // it out is refused too.
  if (type != "signup" || !token || token->empty()) {
    return auth_refusal(400, kInvalidLink);
  }
  // Asked for before confirm_sign_up is called, so a request that merely forgot the password does
  // not touch the link.
  if (!password) return auth_refusal(400, "Enter the password you chose when you signed up.");
  const Confirmation confirmation = confirm_sign_up(context, *token, *password, client);
  switch (confirmation.outcome) {
    case Confirmation::Outcome::confirmed:
      return server::json_response(200, "{}");
    case Confirmation::Outcome::wrong_password:
      return auth_refusal(400, kBadCredentials);
    case Confirmation::Outcome::invalid_link:
      return auth_refusal(400, kInvalidLink);
    // Leaves the switch for the return below it, the one place that reads confirmation.refusal.
    // With no default label, a compiler that checks switches can point out an outcome added later.
    case Confirmation::Outcome::refused:
      break;
  }
  return auth_refusal(confirmation.refusal.status, confirmation.refusal.sentence);
}

}  // namespace

HttpResponse handle_auth(const ApiContext& context, const HttpRequest& request,
                         const std::string& remote_address) {
  // Routes are matched on the parsed path, without the query: "/auth/v1/token?grant_type=password"
  // has the path "/auth/v1/token". The match is exact, so a trailing slash leads to the 404 at the
  // end.
  auto url = boost::urls::parse_origin_form(request.target());
  if (!url) return auth_refusal(404, "Not found");
  const std::string path = url->path();
  const auto method = request.method();
  if (path == "/auth/v1/token" && method == http::verb::post) {
    // A missing grant_type reads as empty text and gets the same 400 as an unknown one.
    const std::string grant = query_value(request.target(), "grant_type").value_or("");
    if (grant == "password") return password_grant(context, request, remote_address);
    if (grant == "refresh_token") return refresh_grant(context, request);
    return auth_refusal(400, "Unsupported grant type.");
  }
  // The method alone tells these two apart: GET reads the user of a live session, PUT sets a
  // password.
  if (path == "/auth/v1/user" && method == http::verb::get) return current_user(context, request);
  if (path == "/auth/v1/user" && method == http::verb::put) {
    return set_password_from_recovery(context, request);
  }
  if (path == "/auth/v1/signup" && method == http::verb::post) {
    return sign_up(context, request, remote_address);
  }
  if (path == "/auth/v1/recover" && method == http::verb::post) {
    return recover(context, request, remote_address);
  }
  if (path == "/auth/v1/verify" && method == http::verb::post) {
    return verify(context, request, remote_address);
  }
  if (path == "/auth/v1/logout" && method == http::verb::post) return log_out(context, request);
  // A known path with another method also ends here, so it is answered 404 and not 405.
  return auth_refusal(404, "Not found");
}

}  // namespace koravent::accounts
