#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "services/accounts/database/pg_connection.h"

namespace koravent::accounts {

// A numbered migration of sql/migrations/: tables, data, rights on tables, and the dropping of
// what goes. Applied once, in order; its text never changes after a release applied it.
struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

// The one current definition of a function, view, policy or trigger (`name`, e.g.
// "functions/auth_sign_up.sql"), applied after the migrations with create or replace.
struct Definition {
  std::string_view name;
  std::string_view sql;
};

// The migrations of sql/migrations, compiled in, in order.
const std::vector<Migration>& compiled_migrations();

// The definitions of sql/functions, sql/views, sql/policies and sql/triggers, compiled in, in
// the order they are applied: the folders in that order, each in file-name order.
const std::vector<Definition>& compiled_definitions();

// Brings the database to this build's schema, holding an advisory lock: the migrations not yet
// applied, in order, recording each one's SHA-256, then the definitions, all in one transaction.
// The definitions are applied whenever a migration was, and whenever they differ from the ones
// the database last took (their digest is recorded), so a start with nothing new changes
// nothing. An applied migration whose text changed (other than to the reshaped text of one an
// earlier release applied, earlier_migration_texts.h), or one this build does not know, stops
// everything: the database is not what this build expects. Gives how many migrations were
// applied.
Result<int> apply_migrations(PgConnection& connection, const std::vector<Migration>& migrations,
                             const std::vector<Definition>& definitions = compiled_definitions());

std::string sha256_hex(std::string_view text);

}  // namespace koravent::accounts
