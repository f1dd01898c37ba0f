#include "services/accounts/rest/rest_routes.h"

#include <boost/json/serialize.hpp>

#include "services/accounts/database/request_transaction.h"
#include "services/accounts/rest/rest_statements.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
using server::HttpRequest;
using server::HttpResponse;

namespace {

// The database takes a second or so per megabyte of an upload (its rows parsed, checked and
// written): a large one gets that much more than the statement time of the rest.
std::chrono::milliseconds statement_time(const ApiContext& context, std::size_t body_bytes) {
  return context.settings.statement_timeout + std::chrono::seconds(body_bytes / (1024 * 1024));
}

}  // namespace

HttpResponse handle_rest(const ApiContext& context, HttpRequest& request) {
  // Nothing of the request is looked at for a caller without a session.
  const auto claims = bearer_claims(context, request);
  if (!claims) return rest_refusal(401, "Sign in to continue.");
  auto target = parse_rest_target(request.target());
  if (!target.ok()) return rest_refusal(400, target.error());
  // The body goes into the statement; the request keeps its header for the answer.
  const std::size_t body_bytes = request.body().size();
  auto plan = plan_rest_statement(request.method(), target.value(), std::move(request.body()),
                                  request[http::field::prefer]);
  if (const auto* refusal = std::get_if<Refusal>(&plan)) {
    return rest_refusal(refusal->status, refusal->sentence);
  }
  const auto& statement = std::get<RestStatement>(plan);
  auto answer =
      in_request_transaction(*context.pool,
                             {RequestRole::signed_in, boost::json::serialize(*claims),
                              context.settings.clock(), statement_time(context, body_bytes)},
                             [&](PgConnection& connection) {
                               return first_text(connection.run(statement.sql, statement.params));
                             });
  if (!answer.ok()) {
    const Refusal refusal = refusal_of(answer.error());
    return rest_refusal(refusal.status, refusal.sentence);
  }
  if (!statement.answer_body) {
    HttpResponse response{static_cast<http::status>(statement.success_status), 11};
    response.prepare_payload();
    return response;
  }
  return server::json_response(statement.success_status, std::move(answer.value()));
}

}  // namespace koravent::accounts
