/*
 * Runs a single auth statement in a transaction of its own under the auth role, and turns database
 * errors into HTTP refusals. Two calls in one request therefore do not commit or roll back
 * together.
 */
#include "services/accounts/auth_call.h"

#include "services/accounts/database_errors.h"

namespace koravent::accounts {

DbResult<std::string> auth_call(const ApiContext& context, const std::string& sql,
                                const SqlParams& params) {
  return in_request_transaction(
      *context.pool,
      {RequestRole::auth, std::nullopt, context.settings.clock(),
       context.settings.statement_timeout},
      [&](PgConnection& connection) { return first_text(connection.run(sql, params)); });
}

server::HttpResponse auth_refusal_of(const DbError& error) {
  const Refusal refusal = refusal_of(error);
  return auth_refusal(refusal.status, refusal.sentence);
}

}  // namespace koravent::accounts
