#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "services/accounts/database/pg_pool.h"

namespace koravent::accounts {

// The roles the service may switch to; their names are fixed here, never taken from a request.
enum class RequestRole { signed_in, auth };

struct RequestContext {
  RequestRole role;
  std::optional<std::string> claims_json;  // verified token claims, for signed_in
  std::chrono::system_clock::time_point now;
  std::chrono::milliseconds statement_timeout{5000};
};

// A statement's answer: the text of the first column of its first row, empty for none.
using StatementWork = std::function<DbResult<std::string>(PgConnection&)>;

// Runs the work in one transaction as the role, with the claims, the service's clock and a
// time-out set for that transaction only. A live session is required for signed_in requests.
DbResult<std::string> in_request_transaction(PgPool& pool, const RequestContext& context,
                                             const StatementWork& work);

// First column of the first row as text, empty when there is no row or it is null.
DbResult<std::string> first_text(DbResult<PgRows> rows);

// ISO 8601 UTC text with microseconds, as timestamptz input.
std::string timestamp_text(std::chrono::system_clock::time_point time);

}  // namespace koravent::accounts
