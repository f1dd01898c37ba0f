#pragma once

#include <chrono>
#include <string>

#include "services/accounts/api/api_context.h"
#include "services/accounts/database/request_transaction.h"

namespace koravent::accounts {

// Runs one statement of the auth procedures in a transaction of its own, as the auth role, at
// `now` and with the statement time-out; its first column as text (empty for none).
DbResult<std::string> auth_call(PgPool& pool, std::chrono::system_clock::time_point now,
                                std::chrono::milliseconds statement_timeout, const std::string& sql,
                                const SqlParams& params = {});

// The same for a request: on the service's clock, with its settings' time-out.
DbResult<std::string> auth_call(const ApiContext& context, const std::string& sql,
                                const SqlParams& params = {});

// A database refusal as an auth route answers it ({code, msg}).
server::HttpResponse auth_refusal_of(const DbError& error);

}  // namespace koravent::accounts
