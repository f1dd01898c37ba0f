#pragma once

#include <string_view>
#include <vector>

namespace koravent::accounts {

// What the REST interface may name. Every SQL name the service writes comes from these lists.
struct ColumnSpec {
  std::string_view name;
  std::string_view type;
  bool insertable = false;
  bool updatable = false;
  bool keeps_stored = false;  // on an upsert, a stored non-null value stays (deleted_at)
};

struct EmbedSpec {
  std::string_view table;         // the embedded table, also the key in the answer
  std::string_view local_column;  // our column that points at its `id`
};

struct TableSpec {
  std::string_view name;
  std::vector<ColumnSpec> columns;
  std::vector<std::string_view> filters;
  std::vector<std::string_view> order;
  std::string_view conflict_key;  // the one accepted on_conflict, or empty
  std::vector<EmbedSpec> embeds;
  bool insertable = false;
  bool updatable = false;
  // On a merging upsert a stored row changes only when the incoming value of this column is
  // greater (the client's change time: an older upload never overwrites a newer row); empty:
  // every conflict merges.
  std::string_view later_wins;
};

struct ProcedureArgument {
  std::string_view name;
  std::string_view type;
};

struct ProcedureSpec {
  std::string_view name;
  std::vector<ProcedureArgument> arguments;
  bool returns_nothing = false;  // answered 204
};

const TableSpec* find_table(std::string_view name);
const ProcedureSpec* find_procedure(std::string_view name);
const ColumnSpec* find_column(const TableSpec& table, std::string_view name);

}  // namespace koravent::accounts
