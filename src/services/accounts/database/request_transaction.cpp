#include "services/accounts/database/request_transaction.h"

#include <cstdio>
#include <ctime>

namespace koravent::accounts {

namespace {

std::string_view begin_script(RequestRole role) {
  switch (role) {
    case RequestRole::signed_in:
      return "begin; set local role koravent_user";
    case RequestRole::auth:
      return "begin; set local role koravent_auth";
  }
  return "begin; set local role koravent_user";
}

// A signed-in request's session must still be live: a revoked session's access tokens stop
// working at once, not when they expire. The check reads the claims text itself, so it rides
// on the statement that sets them and costs no round trip of its own.
std::string settings_sql(RequestRole role) {
  std::string sql =
      "select set_config('request.jwt.claims', $1, true), set_config('request.now', $2, true), "
      "set_config('statement_timeout', $3, true)";
  if (role == RequestRole::signed_in) {
    sql +=
        ", app.assert_live_session(($1::json ->> 'session_id')::uuid, ($1::json ->> "
        "'sub')::uuid)";
  }
  return sql;
}

DbResult<std::string> run_in(PgConnection& connection, const RequestContext& context,
                             const StatementWork& work) {
  auto settings = connection.run(settings_sql(context.role),
                                 {context.claims_json.value_or(""), timestamp_text(context.now),
                                  std::to_string(context.statement_timeout.count())});
  if (!settings.ok()) return settings.error();
  return work(connection);
}

}  // namespace

DbResult<std::string> first_text(DbResult<PgRows> rows) {
  if (!rows.ok()) return rows.error();
  if (rows.value().count() == 0 || rows.value().is_null(0, 0)) return std::string();
  return rows.value().text(0, 0);
}

std::string timestamp_text(std::chrono::system_clock::time_point time) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<long long>(micros % 1000000));
  return text;
}

DbResult<std::string> in_request_transaction(PgPool& pool, const RequestContext& context,
                                             const StatementWork& work) {
  // An idle connection may have died with a database restart; one fresh try then.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto lease = pool.lease();
    if (!lease.ok()) return lease.error();
    auto& connection = *lease.value();
    auto begun = connection.run_script(begin_script(context.role));
    if (!begun.ok()) {
      if (begun.error().unavailable && attempt == 0) continue;
      connection.run_script("rollback");
      return begun.error();
    }
    auto answer = run_in(connection, context, work);
    if (answer.ok()) {
      auto committed = connection.run_script("commit");
      if (!committed.ok()) return committed.error();
    } else {
      connection.run_script("rollback");
    }
    return answer;
  }
  return DbError{"08000", "The database could not be reached.", true};
}

}  // namespace koravent::accounts
