#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "services/accounts/pg_connection.h"

namespace koravent::accounts {

struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

// The numbered migrations of sql/, compiled in, in order.
const std::vector<Migration>& compiled_migrations();

// Applies the migrations not yet applied, in order, each in its own transaction, recording its
// SHA-256. An applied migration whose text changed, or one this build does not know, stops
// everything: the database is not what this build expects. Gives how many were applied.
Result<int> apply_migrations(PgConnection& connection, const std::vector<Migration>& migrations);

std::string sha256_hex(std::string_view text);

}  // namespace koravent::accounts
