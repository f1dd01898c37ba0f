/*
 * Turns the database's record of an opened session into the JSON a client receives. The user's and
 * session's ids become signed claims, while the user object is passed on as it came.
 */
#include "services/accounts/auth/session_answer.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "services/accounts/auth/session_tokens.h"
#include "services/service_common/jwt.h"

namespace koravent::accounts {

namespace json = boost::json;

server::HttpResponse session_answer(const ApiContext& context, const std::string& opened,
                                    const std::string& refresh_token) {
  // Parsing and the lookups below throw on a record of another shape, so callers must sort out
  // failed results first.
  const json::object record = json::parse(opened).as_object();
  const json::object& user = record.at("user").as_object();
  const auto now = context.settings.clock();
  const auto claims = access_claims(
      {context.settings.issuer, context.settings.audience, std::string(user.at("id").as_string()),
       std::string(user.at("email").as_string()), std::string(record.at("session_id").as_string())},
      now);
  // expires_at is read back from the claims so that it equals the signed exp: at second 1000 it is
  // 4600.
  json::object answer{{"access_token", services::sign_token(claims, context.settings.secret)},
                      {"token_type", "bearer"},
                      {"expires_in", kAccessTokenLife.count()},
                      {"expires_at", claims.at("exp")},
                      {"refresh_token", refresh_token},
                      {"user", user}};
  return server::json_response(200, json::serialize(answer));
}

}  // namespace koravent::accounts
