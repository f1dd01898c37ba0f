/*
 * Wraps a libpq connection so that callers see either rows or a DbError. Both run and run_script
 * hand their raw result to outcome, which takes ownership of it and decides between success, a
 * refused statement and a lost connection. Only run measures its traffic, and it marks the
 * connection bulky for good once one statement reaches the limit.
 */
#include "services/accounts/database/pg_connection.h"

namespace koravent::accounts {

namespace {

DbError unavailable(std::string message) {
  // 08000 is the SQLSTATE class for connection failures; the flag lets callers recognise the case
  // without reading the code.
  return DbError{"08000", std::move(message), true};
}

}  // namespace

DbResult<std::unique_ptr<PgConnection>> PgConnection::open(const std::string& conninfo) {
  auto connection = std::make_unique<PgConnection>(PQconnectdb(conninfo.c_str()));
  if (!connection->usable()) {
    return unavailable("The database could not be reached.");
  }
  // Notices (such as those of CREATE ... IF NOT EXISTS) stay out of the service's output.
  PQsetNoticeProcessor(
      connection->connection_.get(), [](void*, const char*) {}, nullptr);
  return connection;
}

bool PgConnection::usable() const {
  return connection_ && PQstatus(connection_.get()) == CONNECTION_OK;
}

namespace {

constexpr std::size_t kBulkyBytes = 1024 * 1024;

// The bytes of a result's values, for the few values a statement of the service answers with.
std::size_t result_bytes(const PGresult* result) {
  if (result == nullptr) return 0;
  const int rows = PQntuples(result);
  const int columns = PQnfields(result);
  // More than 16 values are not measured but counted as the full limit, so 6 rows of 3 columns
  // already mark the connection bulky.
  if (static_cast<long long>(rows) * columns > 16) return kBulkyBytes;
  std::size_t bytes = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      bytes += static_cast<std::size_t>(PQgetlength(result, row, column));
    }
  }
  return bytes;
}

}  // namespace

DbResult<PgRows> PgConnection::run(std::string_view sql, const SqlParams& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  std::size_t sent = sql.size();
  for (const auto& param : params) {
    // Points into the strings of params, which must stay unchanged until PQexecParams returns.
    values.push_back(param ? param->c_str() : nullptr);
    if (param) sent += param->size();
  }
  // A string_view need not end in a NUL, which libpq requires, hence the copy.
  const std::string statement(sql);
  PGresult* result =
      PQexecParams(connection_.get(), statement.c_str(), static_cast<int>(values.size()), nullptr,
                   values.data(), nullptr, nullptr, 0);
  if (sent >= kBulkyBytes || result_bytes(result) >= kBulkyBytes) bulky_ = true;
  return outcome(result);
}

DbResult<PgRows> PgConnection::run_script(std::string_view sql) {
  const std::string script(sql);
  return outcome(PQexec(connection_.get(), script.c_str()));
}

DbResult<PgRows> PgConnection::outcome(PGresult* raw) {
  // Takes ownership before anything else, so the result is cleared on the error paths too.
  PgRows rows(raw);
  const auto status = PQresultStatus(raw);
  // A script of comments only (a migration whose definitions moved out) does nothing, and that
  // is fine.
  if (raw != nullptr &&
      (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)) {
    return rows;
  }
  if (raw == nullptr || !usable()) return unavailable("The database connection was lost.");
  // Both pointers belong to the result; DbError copies the text before rows clears it. Either can
  // be null, hence the fallbacks.
  const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
  const char* message = PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
  return DbError{state ? state : "XX000", message ? message : ""};
}

std::string bytea_text(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + bytes.size() * 2);
  // unsigned char keeps bytes from 0x80 up positive, so the shift gives a valid index: 0x0a 0xff
  // becomes \x0aff.
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

}  // namespace koravent::accounts
