/*
 * Runs the auth routes' SQL, each statement in its own request transaction, and turns database
 * errors into answers of the auth form. Two calls of auth_call are therefore two transactions: the
 * first stays done when the second fails.
 */
#include "services/accounts/auth/auth_call.h"

#include "services/accounts/database/database_errors.h"

namespace koravent::accounts {

DbResult<std::string> auth_call(PgPool& pool, std::chrono::system_clock::time_point now,
                                std::chrono::milliseconds statement_timeout, const std::string& sql,
                                const SqlParams& params) {
  // No token claims go with the auth role, so a statement has to name the account or session it
  // concerns in its parameters.
  return in_request_transaction(
      pool, {RequestRole::auth, std::nullopt, now, statement_timeout},
      [&](PgConnection& connection) { return first_text(connection.run(sql, params)); });
}

DbResult<std::string> auth_call(const ApiContext& context, const std::string& sql,
                                const SqlParams& params) {
  return auth_call(*context.pool, context.settings.clock(), context.settings.statement_timeout, sql,
                   params);
}

server::HttpResponse auth_refusal_of(const DbError& error) {
  const Refusal refusal = refusal_of(error);
  return auth_refusal(refusal.status, refusal.sentence);
}

}  // namespace koravent::accounts
