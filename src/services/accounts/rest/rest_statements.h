#pragma once

#include <boost/beast/http/verb.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "services/accounts/database/database_errors.h"
#include "services/accounts/database/pg_connection.h"
#include "services/accounts/rest/rest_request.h"

namespace koravent::accounts {

// One SQL statement for a REST request; its answer is one JSON text (the database writes it).
struct RestStatement {
  std::string sql;
  SqlParams params;
  unsigned success_status = 200;
  bool answer_body = true;  // false: the success has no body
};

using RestPlan = std::variant<RestStatement, Refusal>;

// The statement for a request of a known form; 404 for an unknown table or procedure, 400 for
// any other form. SQL names come only from the compiled-in lists; values are parameters. The
// body is read as it streams by (read_json_body) and goes to the database as its text, taken
// over here rather than copied: an upload costs its own size and the driver's copy of it.
RestPlan plan_rest_statement(boost::beast::http::verb method, const RestTarget& target,
                             std::string body, std::string_view prefer);

}  // namespace koravent::accounts
