#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace koravent::accounts {

// One item of `select`: a column, "*", or an embedded table with its columns
// ("organisations(name)").
struct SelectItem {
  std::string name;
  std::vector<std::string> embedded;  // empty for a plain column
  bool is_embed = false;
};

struct RestFilter {
  std::string column;
  std::string value;  // after "eq."
};

// The REST form of a request target, before any table or procedure is looked up.
struct RestTarget {
  bool is_procedure = false;
  std::string name;
  std::vector<SelectItem> select;
  std::vector<RestFilter> filters;
  std::optional<long long> limit;
  std::optional<std::string> on_conflict;
};

inline constexpr std::string_view kRestPrefix = "/rest/v1/";

// Parses "/rest/v1/<table>?…" or "/rest/v1/rpc/<name>". Query values are form-decoded; only
// `select`, `limit`, `on_conflict` and `<column>=eq.<value>` filters are understood. Names are
// lower-case identifiers. Anything else is refused with a sentence.
Result<RestTarget> parse_rest_target(std::string_view target);

}  // namespace koravent::accounts
