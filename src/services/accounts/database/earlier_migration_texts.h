#pragma once

#include <string_view>

namespace koravent::accounts {

// Whether `sha256` is the text an earlier release applied as migration `version`. Migrations 2
// to 9 once also defined the functions, policies and the trigger that now have their one
// definition in sql/functions, sql/policies and sql/triggers; they were reshaped to keep only
// their tables, data and drops. A database that took the earlier text has the same tables and
// data as one that takes today's, and its functions, policies and trigger are brought current
// by the definitions like every database's. Any other text recorded for a migration still
// stops the start.
bool is_earlier_release_text(int version, std::string_view sha256);

}  // namespace koravent::accounts
