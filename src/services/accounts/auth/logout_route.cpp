/*
 * Ends a session and answers 204 without a body. The access token in the header is tried first;
 * only when it does not verify is the body read for a refresh token, so a caller whose access
 * token has expired can still sign out. Either way one procedure call says whether the session was
 * found, and only a found one gives 204.
 */
#include "services/accounts/auth/logout_route.h"

#include <boost/json/parse.hpp>
#include <optional>

#include "services/accounts/auth/auth_call.h"
#include "services/accounts/auth/session_tokens.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
namespace json = boost::json;

namespace {

// Runs one auth procedure that answers whether it found the session.
DbResult<bool> ended(const ApiContext& context, const std::string& sql, const SqlParams& params) {
  auto found = auth_call(context, sql, params);
  if (!found.ok()) return found.error();
  // PostgreSQL writes a true boolean as "t"; anything else, the empty text of a missing row
  // included, counts as not found.
  return found.value() == "t";
}

server::HttpResponse no_content() {
  server::HttpResponse response{http::status::no_content, 11};
  response.prepare_payload();
  return response;
}

// What the body says: a refresh token, nothing, or why it cannot be read.
struct BodyToken {
  // At most one of the two is set; both are none when the body names no token.
  std::optional<std::string> refresh_token;
  std::optional<std::string> refusal;
};

BodyToken body_refresh_token(const server::HttpRequest& request) {
  // An empty body is no error here: log_out answers it 401, as it does {}. A body that cannot be
  // read, or {"refresh_token": 5}, gets 400 instead.
  if (request.body().empty()) return {};
  boost::system::error_code error;
  const auto body = json::parse(request.body(), error);
  if (error || !body.is_object()) return {std::nullopt, "The body is not valid JSON."};
  const auto* token = body.as_object().if_contains("refresh_token");
  if (token == nullptr) return {};
  if (!token->is_string() || token->as_string().empty()) {
    return {std::nullopt, "The refresh token must be a non-empty text."};
  }
  return {std::string(token->as_string()), std::nullopt};
}

}  // namespace

server::HttpResponse log_out(const ApiContext& context, const server::HttpRequest& request) {
  DbResult<bool> found = false;
  // With a verified token the body is never parsed, so even a malformed one does not stop the
  // sign-out.
  if (const auto claims = bearer_claims(context, request)) {
    found = ended(context, "select auth.end_session($1::uuid, $2::uuid)",
                  {std::string(claims->at("session_id").as_string()),
                   std::string(claims->at("sub").as_string())});
  } else {
    const BodyToken body = body_refresh_token(request);
    if (body.refusal) return auth_refusal(400, *body.refusal);
    if (!body.refresh_token) return auth_refusal(401, "Invalid or expired token");
    // Refresh tokens are passed to the database as hashes, so the presented one is hashed the same
    // way before it is looked up.
    found = ended(context, "select auth.end_session_of_refresh_token($1)",
                  {stored_token_hash(*body.refresh_token)});
  }
  if (!found.ok()) return auth_refusal_of(found.error());
  if (!found.value()) return auth_refusal(401, "Session not found");
  return no_content();
}

}  // namespace koravent::accounts
