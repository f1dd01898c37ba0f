/*
 * Routes the /auth/v1 requests by path and method; setting a recovered password and logging out
 * are handed on, the rest is answered here. A handler reads the body, refuses what it can without
 * the database, then runs auth procedures through call and turns the error or JSON record into a
 * response. Each call is a transaction of its own, so what an earlier one wrote stays when a later
 * one fails. Refresh and link tokens are matched in the database by their hashes.
 */
#include "services/accounts/auth_routes.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/parse.hpp>

#include "services/accounts/database_errors.h"
#include "services/accounts/link_redirects.h"
#include "services/accounts/logout_route.h"
#include "services/accounts/password_reset.h"
#include "services/accounts/request_transaction.h"
#include "services/accounts/session_tokens.h"
#include "services/common/email_address.h"
#include "services/common/json_text.h"
#include "services/common/jwt.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
namespace json = boost::json;
using services::HttpRequest;
using services::HttpResponse;
using services::text_field;

namespace {

// The same sentence serves an unknown address and a wrong password, so the answer does not tell
// which addresses have accounts.
constexpr const char* kBadCredentials = "Invalid login credentials";
// This is 16384 bytes, measured on the serialised details and not on the text as sent.
constexpr std::size_t kMetadataMost = 16 * 1024;

// The caller's body as an object; anything else reads as an empty object.
json::object body_object(const HttpRequest& request) {
  // Passing an error_code keeps malformed JSON from throwing; the handlers then find their fields
  // missing and give their own refusals.
  boost::system::error_code error;
  auto value = json::parse(request.body(), error);
  if (error || !value.is_object()) return {};
  return std::move(value.as_object());
}

// The size is tested first, so the form is only matched against text of bounded length.
bool valid_email(const std::string& email) {
  return email.size() <= services::kEmailLimit && services::matches_email_form(email);
}

// Checked before anything is hashed or asked of the database: a long text would only cost.
bool too_long(const std::optional<std::string>& email) {
  // A missing address is not too long; its absence is left to the callers.
  return email && email->size() > services::kEmailLimit;
}

RequestContext auth_context(const ApiContext& context) {
  // Built anew for each call, so every transaction gets the clock's time at its own start.
  return {RequestRole::auth, std::nullopt, context.settings.clock(),
          context.settings.statement_timeout};
}

// Runs one auth procedure statement as the auth role; its first column as text.
DbResult<std::string> call(const ApiContext& context, std::string sql, SqlParams params) {
  return in_request_transaction(
      *context.pool, auth_context(context),
      [&](PgConnection& connection) { return first_text(connection.run(sql, params)); });
}

// Lets handlers return a failed call in one line, with refusal_of as the one place that picks
// status and sentence.
HttpResponse refusal_from(const DbError& error) {
  const Refusal refusal = refusal_of(error);
  return auth_refusal(refusal.status, refusal.sentence);
}

// The token answer for an opened session: {"user": …, "session_id": …} from the database.
HttpResponse session_answer(const ApiContext& context, const std::string& opened,
                            const std::string& refresh_token) {
  // The record must hold user and session_id, or the lookups throw. Callers first rule out failed
  // results and records without a session.
  const json::object record = json::parse(opened).as_object();
  const json::object& user = record.at("user").as_object();
  const auto now = context.settings.clock();
  const auto claims = access_claims(
      {context.settings.issuer, context.settings.audience, std::string(user.at("id").as_string()),
       std::string(user.at("email").as_string()), std::string(record.at("session_id").as_string())},
      now);
  // expires_at repeats the signed exp, so the two cannot differ: with the clock at 5000 it is
  // 8600, and expires_in is 3600.
  json::object answer{{"access_token", services::sign_token(claims, context.settings.secret)},
                      {"token_type", "bearer"},
                      {"expires_in", kAccessTokenLife.count()},
                      {"expires_at", claims.at("exp")},
                      {"refresh_token", refresh_token},
                      {"user", user}};
  return services::json_response(200, json::serialize(answer));
}

HttpResponse password_grant(const ApiContext& context, const HttpRequest& request,
                            const std::string& address) {
  const json::object body = body_object(request);
  const auto email = text_field(body, "email");
  const auto password = text_field(body, "password");
  if (!email || !password) return auth_refusal(400, "Enter your email and password.");
  if (too_long(email)) return auth_refusal(400, kBadCredentials);
  const std::string account = services::normalised_email(*email);
  // The caller's address and the failure limit go along, so a refusal over that limit can come
  // back as a failed result before any password is verified.
  auto candidate = call(context,
                        "select json_build_object('id', user_id, 'hash', password_hash, "
                        "'confirmed', confirmed)::text from auth.sign_in_candidate($1, $2, $3)",
                        {account, address, std::to_string(context.settings.sign_in_failure_limit)});
  if (!candidate.ok()) return refusal_from(candidate.error());
  std::optional<std::string> stored;
  json::object found;
  // Empty text means no such account. stored then stays unset, and verify still does its full work
  // against the dummy hash.
  if (!candidate.value().empty()) {
    found = json::parse(candidate.value()).as_object();
    stored = std::string(found.at("hash").as_string());
  }
  // A password over 1024 bytes counts as a mismatch without being hashed. new_password_refusal
  // turns away such a length when a password is set, so no valid one is lost.
  const bool matches =
      password->size() <= kPasswordMost && context.passwords->verify(*password, stored);
  if (!matches) {
    // In a transaction of its own: nothing later in this request can take the failure back.
    auto recorded = call(context, "select auth.record_sign_in_failure($1, $2)", {account, address});
    if (!recorded.ok()) return refusal_from(recorded.error());
    return auth_refusal(400, kBadCredentials);
  }
  // A match requires a stored hash, so found is filled from here on. The check comes after the
  // password, so only someone who knows it learns that the address is unconfirmed.
  if (context.settings.confirm_email && !found.at("confirmed").as_bool()) {
    return auth_refusal(400, "Email not confirmed");
  }
  const std::string refresh_token = new_opaque_token();
  // The database gets only the token's hash; the plain token leaves in the answer and cannot be
  // read back later.
  auto opened = call(context, "select auth.open_session($1, $2)::text",
                     {std::string(found.at("id").as_string()), stored_token_hash(refresh_token)});
  if (!opened.ok()) return refusal_from(opened.error());
  return session_answer(context, opened.value(), refresh_token);
}

HttpResponse refresh_grant(const ApiContext& context, const HttpRequest& request) {
  const auto presented = text_field(body_object(request), "refresh_token");
  if (!presented || presented->empty()) return auth_refusal(400, "Refresh token is missing.");
  // The successor is made before the call, so that one statement receives the old and the new hash
  // together.
  const std::string refresh_token = new_opaque_token();
  // The grace for reusing an old token travels as interval text: a setting of 10 is sent as "10
  // seconds".
  auto rotated = call(context, "select auth.refresh($1, $2, $3::interval)::text",
                      {stored_token_hash(*presented), stored_token_hash(refresh_token),
                       std::to_string(context.settings.refresh_reuse_grace.count()) + " seconds"});
  if (!rotated.ok()) return refusal_from(rotated.error());
  const json::object record = json::parse(rotated.value()).as_object();
  // This refusal arrives inside a successful result, not as a database error. It must be caught
  // before session_answer, which expects a user and a session.
  if (const auto* refused = record.if_contains("refused")) {
    return auth_refusal(400, std::string(refused->as_string()));
  }
  return session_answer(context, rotated.value(), refresh_token);
}

HttpResponse current_user(const ApiContext& context, const HttpRequest& request) {
  const auto claims = bearer_claims(context, request);
  if (!claims) return auth_refusal(401, "Invalid or expired token");
  // A signed token stays valid up to 3600 seconds even if its session ends sooner, so the database
  // is asked about the session as well as the user.
  auto user = call(context, "select auth.live_session_user($1::uuid, $2::uuid)::text",
                   {std::string(claims->at("session_id").as_string()),
                    std::string(claims->at("sub").as_string())});
  if (!user.ok()) return refusal_from(user.error());
  // The value is already JSON text and becomes the body unchanged.
  return services::json_response(200, user.value());
}

// The consent the sign-up form records: both versions and the moment of consent.
bool has_consent(const json::object& data) {
  // Only the presence of non-empty text is checked, not which version was accepted or whether
  // consented_at is a time.
  for (const char* key : {"terms_version", "privacy_version", "consented_at"}) {
    const auto value = text_field(data, key);
    if (!value || value->empty()) return false;
  }
  return true;
}

HttpResponse sign_up(const ApiContext& context, const HttpRequest& request,
                     const std::string& address) {
  const json::object body = body_object(request);
  const auto email = text_field(body, "email");
  const auto password = text_field(body, "password");
  const auto* data = body.if_contains("data");
  if (too_long(email)) return auth_refusal(400, "Enter a valid email address.");
  const std::string account = services::normalised_email(email.value_or(""));
  // The normalised address is checked, not the one typed, because that is the form passed to the
  // database.
  if (!valid_email(account)) return auth_refusal(422, "Enter a valid email address.");
  if (const auto refusal = new_password_refusal(password)) return auth_refusal(422, *refusal);
  // The order matters: the pointer and the kind are tested before as_object, which throws on
  // anything but an object.
  if (data == nullptr || !data->is_object() || !has_consent(data->as_object())) {
    return auth_refusal(422, "Accept the Terms and Privacy Notice to continue.");
  }
  // Serialising drops the spacing between tokens, so padding in the request does not count towards
  // the limit.
  const std::string metadata = json::serialize(*data);
  if (metadata.size() > kMetadataMost)
    return auth_refusal(422, "The sign-up details are too long.");

  // Admission precedes the hash, so a caller who is refused here does not use up the memory and
  // time of hashing.
  auto admitted = call(context, "select auth.admit_sign_up($1, $2)",
                       {address, std::to_string(context.settings.sign_up_limit)});
  if (!admitted.ok()) return refusal_from(admitted.error());
  const auto hash = context.passwords->hash(*password);
  if (!hash) return auth_refusal(503, "The account service is temporarily unavailable.");

  // Every sign-up mails a confirmation link; only without --confirm-email is it signed in at once.
  const std::string refresh_token = new_opaque_token();
  std::optional<std::string> refresh_hash;
  // The refresh hash is sent only when the sign-up may sign in at once; otherwise the parameter
  // has no value.
  if (!context.settings.confirm_email) refresh_hash = stored_token_hash(refresh_token);
  const std::string link_token = new_opaque_token();
  // The link token is passed as a hash for later matching and in plain text for the mail.
  auto created =
      call(context, "select auth.sign_up($1, $2, $3::jsonb, $4, $5, $6, $7)::text",
           {account, *hash, metadata, refresh_hash, stored_token_hash(link_token), link_token,
            allowed_redirect(context.settings, redirect_query(request.target()).value_or(""))});
  if (!created.ok()) return refusal_from(created.error());
  const json::object record = json::parse(created.value()).as_object();
  // The record itself, not the setting, decides the answer. Without a session only the user object
  // is returned, and the refresh token goes unused.
  if (!record.contains("session_id")) {
    return services::json_response(200, json::serialize(record.at("user")));
  }
  return session_answer(context, created.value(), refresh_token);
}

HttpResponse recover(const ApiContext& context, const HttpRequest& request) {
  const auto email = text_field(body_object(request), "email");
  if (!email || email->empty()) return auth_refusal(400, "Enter your email address.");
  if (too_long(email)) return auth_refusal(400, "Enter a valid email address.");
  // An address off the allow-list is not refused (that would tell nothing new) but replaced by
  // the service's own reset page.
  const std::string redirect_to =
      allowed_redirect(context.settings, redirect_query(request.target()).value_or(""))
          .value_or(own_reset_page(context.settings));
  // A token is made whatever the address, since this code does not know whether an account exists.
  const std::string link_token = new_opaque_token();
  auto recorded = call(
      context, "select auth.recover($1, $2, $3, $4, $5)",
      {services::normalised_email(*email), redirect_to,
       std::to_string(context.settings.recovery_limit), stored_token_hash(link_token), link_token});
  if (!recorded.ok()) return refusal_from(recorded.error());
  // The answer is the same empty object for every recorded request, so it does not reveal whether
  // the address has an account.
  return services::json_response(200, "{}");
}

HttpResponse verify(const ApiContext& context, const HttpRequest& request) {
  const auto token = text_field(body_object(request), "token");
  if (!token || token->empty()) return auth_refusal(400, "Email link is invalid or has expired");
  // The presented token is hashed just as it was when the link was made, since the hash is what
  // can be matched. Only success or failure of the call matters; its value is not read.
  auto confirmed = call(context, "select auth.use_email_link($1)", {stored_token_hash(*token)});
  if (!confirmed.ok()) return refusal_from(confirmed.error());
  return services::json_response(200, "{}");
}

}  // namespace

HttpResponse handle_auth(const ApiContext& context, const HttpRequest& request,
                         const std::string& remote_address) {
  // Accepts only a target that starts with a path, with an optional query; a full URL fails to
  // parse and gets 404. path() returns decoded text, so "/auth/v1/%74oken" also reaches the token
  // route.
  auto url = boost::urls::parse_origin_form(request.target());
  if (!url) return auth_refusal(404, "Not found");
  const std::string path = url->path();
  const auto method = request.method();
  if (path == "/auth/v1/token" && method == http::verb::post) {
    std::string grant;
    // The first grant_type in the query counts. If there is none, grant stays empty and the
    // request ends in the refusal below.
    if (auto found = url->params().find("grant_type"); found != url->params().end()) {
      grant = (*found).value;
    }
    if (grant == "password") return password_grant(context, request, remote_address);
    if (grant == "refresh_token") return refresh_grant(context, request);
    return auth_refusal(400, "Unsupported grant type.");
  }
  if (path == "/auth/v1/user" && method == http::verb::get) return current_user(context, request);
  // Shares its path with the route above and differs only by method. It takes a recovery token,
  // whereas GET needs an ordinary access token.
  if (path == "/auth/v1/user" && method == http::verb::put) {
    return set_password_from_recovery(context, request);
  }
  if (path == "/auth/v1/signup" && method == http::verb::post) {
    return sign_up(context, request, remote_address);
  }
  if (path == "/auth/v1/recover" && method == http::verb::post) return recover(context, request);
  if (path == "/auth/v1/verify" && method == http::verb::post) return verify(context, request);
  if (path == "/auth/v1/logout" && method == http::verb::post) return log_out(context, request);
  // A known path with another method ends here too, so it gets 404 and not 405.
  return auth_refusal(404, "Not found");
}

}  // namespace koravent::accounts
