/*
 * Reads the caller's identity from the authorization header and builds the two JSON forms of a
 * refusal. The token's text is cut out first and then verified against the service's secret,
 * issuer, audience and clock; the database is not asked, so whether the session still lives is for
 * the callers to find out.
 */
#include "services/accounts/api/api_context.h"

#include <boost/json/serialize.hpp>

#include "services/service_common/jwt.h"

namespace koravent::accounts {

namespace http = boost::beast::http;

std::string bearer_text(const server::HttpRequest& request) {
  const auto header = request[http::field::authorization];
  constexpr std::string_view kBearer = "Bearer ";
  // The comparison is exact: "bearer abc" gives no token, and neither does "Bearer " with nothing
  // after it.
  if (header.size() <= kBearer.size() || header.substr(0, kBearer.size()) != kBearer) return {};
  return std::string(header.substr(kBearer.size()));
}

std::optional<boost::json::object> bearer_claims(const ApiContext& context,
                                                 const server::HttpRequest& request) {
  const std::string token = bearer_text(request);
  if (token.empty()) return std::nullopt;
  auto claims = services::verify_token(token, context.settings.secret,
                                       {context.settings.issuer, context.settings.audience},
                                       context.settings.clock());
  if (!claims.ok()) return std::nullopt;
  // Callers read both claims with at() and as_string(), which would throw on a missing or non-text
  // value.
  for (const char* key : {"sub", "session_id"}) {
    const auto* value = claims.value().if_contains(key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
  }
  return std::move(claims.value());
}

server::HttpResponse auth_refusal(unsigned status, const std::string& sentence) {
  return server::json_response(
      status, boost::json::serialize(boost::json::object{{"code", status}, {"msg", sentence}}));
}

server::HttpResponse rest_refusal(unsigned status, const std::string& sentence) {
  return server::json_response(
      status, boost::json::serialize(boost::json::object{{"code", status}, {"message", sentence}}));
}

}  // namespace koravent::accounts
