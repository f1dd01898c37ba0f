#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace koravent::accounts {

// A database refusal: its SQLSTATE and message, or `unavailable` when the database could not
// be reached or the connection broke.
struct DbError {
  std::string state;
  std::string message;
  bool unavailable = false;
};

template <class T>
class DbResult {
 public:
  DbResult(T value) : state_(std::move(value)) {}
  DbResult(DbError error) : state_(std::move(error)) {}
  bool ok() const { return std::holds_alternative<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const DbError& error() const { return std::get<DbError>(state_); }

 private:
  std::variant<T, DbError> state_;
};

using SqlParams = std::vector<std::optional<std::string>>;

// The rows of one statement, as text.
class PgRows {
 public:
  explicit PgRows(PGresult* result) : result_(result, PQclear) {}
  int count() const { return PQntuples(result_.get()); }
  int columns() const { return PQnfields(result_.get()); }
  bool is_null(int row, int column) const { return PQgetisnull(result_.get(), row, column); }
  std::string text(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
  }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

// One libpq connection. Statements with user data go through `run` (parameterised, text
// parameters, a null optional is SQL NULL); `run_script` is only for compiled-in text.
class PgConnection {
 public:
  static DbResult<std::unique_ptr<PgConnection>> open(const std::string& conninfo);

  DbResult<PgRows> run(std::string_view sql, const SqlParams& params = {});
  DbResult<PgRows> run_script(std::string_view sql);
  bool usable() const;
  // It sent or received over a megabyte in one statement. libpq keeps its buffers at the size
  // the largest statement needed for as long as the connection lives, so a pool lets such a
  // connection go rather than keep that memory.
  bool bulky() const { return bulky_; }

  explicit PgConnection(PGconn* connection) : connection_(connection, PQfinish) {}

 private:
  DbResult<PgRows> outcome(PGresult* result);

  std::unique_ptr<PGconn, void (*)(PGconn*)> connection_;
  bool bulky_ = false;
};

// `\x…` hex text of bytes, as a bytea parameter.
std::string bytea_text(std::string_view bytes);

}  // namespace koravent::accounts
