/*
 * Settles what a request may send while only its header has been read, or answers it at once with
 * a refusal. judge_header goes by the public key and the claims carried in the token, so it does
 * not ask the database anything. ended_session_refusal does ask the database, for a request
 * judge_header has marked as signed in. Refusals take the JSON form of the routes that were asked
 * for.
 */
#include "services/accounts/admission/request_gate.h"

#include <boost/json/serialize.hpp>

#include "services/accounts/database/database_errors.h"
#include "services/accounts/database/request_transaction.h"
#include "services/accounts/pages/account_pages.h"
#include "services/accounts/rest/rest_request.h"
#include "services/service_common/cors.h"

namespace koravent::accounts {

using server::HttpRequest;
using server::HttpResponse;

bool is_rest(const HttpRequest& request) {
  // A target shorter than the prefix yields a shorter piece, which compares unequal; substr from 0
  // does not throw.
  return request.target().substr(0, kRestPrefix.size()) == kRestPrefix;
}

HttpResponse refusal_for(const HttpRequest& request, unsigned status, const std::string& sentence) {
  return is_rest(request) ? rest_refusal(status, sentence) : auth_refusal(status, sentence);
}

std::optional<HttpResponse> key_refusal(const ApiContext& context, const HttpRequest& request) {
  if (request["apikey"] == context.settings.public_key) return std::nullopt;
  return refusal_for(request, 401, "Invalid API key");
}

std::variant<BodyAllowance, HttpResponse> judge_header(const ApiContext& context,
                                                       const HttpRequest& header) {
  // A preflight and a mailed link's page carry no key: a browser sends none.
  if (services::is_preflight(header) || is_account_page(header.target())) return BodyAllowance{};
  if (auto refused = key_refusal(context, header)) return std::move(*refused);
  // Requests outside the REST routes, sign-in among them, pass on the key alone and keep the
  // smaller default limit.
  if (!is_rest(header)) return BodyAllowance{};
  const auto claims = bearer_claims(context, header);
  if (!claims) return rest_refusal(401, "Sign in to continue.");
  // at() and as_string() cannot throw here, because bearer_claims returns only claims whose "sub"
  // is a string.
  return BodyAllowance{kSignedInBodyLimit, true, std::string(claims->at("sub").as_string())};
}

std::optional<HttpResponse> ended_session_refusal(const ApiContext& context,
                                                  const HttpRequest& header) {
  const auto claims = bearer_claims(context, header);
  if (!claims) return rest_refusal(401, "Sign in to continue.");
  // The signed-in transaction asserts the session is live before any work; there is none here.
  auto live =
      in_request_transaction(*context.pool,
                             {RequestRole::signed_in, boost::json::serialize(*claims),
                              context.settings.clock(), context.settings.statement_timeout},
                             [](PgConnection&) { return DbResult<std::string>(std::string()); });
  if (live.ok()) return std::nullopt;
  // Any failure of the transaction ends here, not only an ended session, so a body is let through
  // only after a successful look at the database.
  const Refusal refusal = refusal_of(live.error());
  return rest_refusal(refusal.status, refusal.sentence);
}

}  // namespace koravent::accounts
