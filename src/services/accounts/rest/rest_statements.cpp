/*
 * Plans one SQL statement for a parsed REST request, or a Refusal with a status and sentence.
 * plan_rest_statement reads the body's shape and the Prefer header, finds the table or procedure,
 * and passes them to the plan for the method. Names written into the SQL come from the table and
 * procedure specs, once the request's names have matched them; filter values, the limit, the body
 * and arguments travel as parameters. A parameter is numbered by its place in statement.params, so
 * it must be pushed in step with the text that refers to it.
 */
#include "services/accounts/rest/rest_statements.h"

#include <boost/json/serialize.hpp>

#include "services/accounts/rest/json_body.h"
#include "services/accounts/rest/rest_tables.h"

namespace koravent::accounts {

namespace http = boost::beast::http;

namespace {

Refusal bad_request(std::string sentence) {
  return {400, std::move(sentence)};
}

struct Preferences {
  bool representation = false;
  bool merge_duplicates = false;
  bool ignore_duplicates = false;
};

// Collects the known tokens of a comma-separated header and ignores the rest:
// "return=representation, resolution=merge-duplicates" sets two flags, the space after the comma
// being trimmed.
Preferences read_prefer(std::string_view prefer) {
  Preferences preferences;
  while (!prefer.empty()) {
    auto comma = prefer.find(',');
    auto token = prefer.substr(0, comma);
    prefer = comma == std::string_view::npos ? std::string_view() : prefer.substr(comma + 1);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token == "return=representation") preferences.representation = true;
    if (token == "resolution=merge-duplicates") preferences.merge_duplicates = true;
    if (token == "resolution=ignore-duplicates") preferences.ignore_duplicates = true;
  }
  return preferences;
}

// The number is the list's size after the push, since SQL parameters count from 1: a first call
// may give "$1::json" and the next "$2::uuid".
std::string param_ref(SqlParams& params, std::string value, std::string_view type) {
  params.push_back(std::move(value));
  return "$" + std::to_string(params.size()) + "::" + std::string(type);
}

// "where t.a = $1::uuid and …"; every filter column must be one the table offers.
std::variant<std::string, Refusal> where_clause(const TableSpec& table, const RestTarget& target,
                                                SqlParams& params) {
  std::string clause;
  for (const auto& filter : target.filters) {
    const ColumnSpec* column = find_column(table, filter.column);
    if (column == nullptr || std::find(table.filters.begin(), table.filters.end(), filter.column) ==
                                 table.filters.end()) {
      return bad_request("The filter on '" + filter.column + "' is not understood.");
    }
    clause += clause.empty() ? " where " : " and ";
    clause +=
        "t." + std::string(column->name) + " = " + param_ref(params, filter.value, column->type);
  }
  return clause;
}

// Without a select, whole rows are read. An embed must be listed in this table's embeds, and its
// columns are looked up in the joined table, not in this one.
std::variant<std::string, Refusal> select_list(const TableSpec& table, const RestTarget& target) {
  std::string list;
  auto add = [&](const std::string& item) { list += (list.empty() ? "" : ", ") + item; };
  if (target.select.empty()) return std::string("t.*");
  for (const auto& item : target.select) {
    if (!item.is_embed) {
      if (item.name == "*") {
        add("t.*");
        continue;
      }
      const ColumnSpec* column = find_column(table, item.name);
      if (column == nullptr) return bad_request("The column '" + item.name + "' is not known.");
      add("t." + std::string(column->name));
      continue;
    }
    const EmbedSpec* embed = nullptr;
    for (const auto& candidate : table.embeds) {
      if (candidate.table == item.name) embed = &candidate;
    }
    const TableSpec* embedded = embed ? find_table(embed->table) : nullptr;
    if (embedded == nullptr) return bad_request("The table '" + item.name + "' cannot be joined.");
    std::string fields;
    for (const auto& name : item.embedded) {
      const ColumnSpec* column = find_column(*embedded, name);
      if (column == nullptr) return bad_request("The column '" + name + "' is not known.");
      fields += (fields.empty() ? "'" : ", '") + std::string(column->name) + "', e." +
                std::string(column->name);
    }
    // A subselect rather than a join, so a row whose local column matches nothing is kept, with
    // null for the embed. "organisations(name)" gives json_build_object('name', e.name) under the
    // name organisations.
    add("(select json_build_object(" + fields + ") from app." + std::string(embedded->name) +
        " e where e.id = t." + std::string(embed->local_column) + ") as " +
        std::string(embedded->name));
  }
  return list;
}

// json_agg over no rows gives null, which coalesce turns into an empty array, so the caller gets
// "[]" rather than nothing.
std::string as_json_array(const std::string& rows_name) {
  return "select coalesce(json_agg(row_to_json(" + rows_name + ")), '[]'::json)::text from " +
         rows_name;
}

RestPlan plan_read(const TableSpec& table, const RestTarget& target) {
  RestStatement statement;
  auto columns = select_list(table, target);
  if (auto* refusal = std::get_if<Refusal>(&columns)) return *refusal;
  auto where = where_clause(table, target, statement.params);
  if (auto* refusal = std::get_if<Refusal>(&where)) return *refusal;
  std::string order;
  // The SQL below writes "order by" in every case, so table.order must name at least one column.
  for (auto name : table.order) order += (order.empty() ? "t." : ", t.") + std::string(name);
  std::string sql = "select " + std::get<std::string>(columns) + " from app." +
                    std::string(table.name) + " t" + std::get<std::string>(where) + " order by " +
                    order;
  // Bound after the filters: with two of them the limit is $3.
  if (target.limit)
    sql += " limit " + param_ref(statement.params, std::to_string(*target.limit), "bigint");
  statement.sql = "with r as (" + sql + ") " + as_json_array("r");
  return statement;
}

// The body's row keys, each a column allowed by `allowed`.
template <class Allowed>
std::variant<std::vector<const ColumnSpec*>, Refusal> body_columns(const TableSpec& table,
                                                                   const JsonBody& body,
                                                                   Allowed allowed) {
  if (body.row_not_object) return bad_request("Each row must be a JSON object.");
  // The reading stopped at this key, so body.keys may cover just part of the body and must not be
  // used.
  if (body.unreadable_key) {
    return bad_request("The column '" + *body.unreadable_key + "' cannot be written.");
  }
  std::vector<const ColumnSpec*> columns;
  for (const auto& key : body.keys) {
    const ColumnSpec* column = find_column(table, key);
    if (column == nullptr || !allowed(*column)) {
      return bad_request("The column '" + key.substr(0, 63) + "' cannot be written.");
    }
    columns.push_back(column);
  }
  // Bodies such as {}, [] and [{}] end here, before an empty column list could reach the SQL.
  if (columns.empty()) return bad_request("The request has no columns to write.");
  return columns;
}

// What the statement answers: its rows as a JSON array when the caller wants them, else only
// their count (an upload's rows are not sent back to be dropped).
std::string answer_of(const std::string& rows_name, bool representation) {
  return representation ? as_json_array(rows_name) : "select count(*)::text from " + rows_name;
}

// Changes the rows matched by the filters to the values of one JSON object. With the body
// {"name":"x"} the statement sets name = v.name, where v is the body read as a row of the table;
// columns absent from the body are not in the set list and so are not assigned.
RestPlan plan_update(const TableSpec& table, const RestTarget& target, const JsonBody& shape,
                     std::string body, const Preferences& preferences) {
  if (!table.updatable) return Refusal{405, "This table cannot be changed."};
  if (shape.top != JsonBody::Top::object) return bad_request("The body must be a JSON object.");
  // Without a filter the where clause would be empty and the update would not be limited to chosen
  // rows.
  if (target.filters.empty()) return bad_request("A change needs a filter.");
  if (!target.select.empty() || target.limit || target.on_conflict) {
    return bad_request("The request form is not understood.");
  }
  RestStatement statement;
  auto columns =
      body_columns(table, shape, [](const ColumnSpec& column) { return column.updatable; });
  if (auto* refusal = std::get_if<Refusal>(&columns)) return *refusal;
  // Pushed first, so the body is $1 and the filters start at $2.
  const std::string body_ref = param_ref(statement.params, std::move(body), "json");
  auto where = where_clause(table, target, statement.params);
  if (auto* refusal = std::get_if<Refusal>(&where)) return *refusal;
  std::string sets;
  for (const ColumnSpec* column : std::get<0>(columns)) {
    sets += (sets.empty() ? "" : ", ") + std::string(column->name) + " = v." +
            std::string(column->name);
  }
  statement.sql = "with changed as (update app." + std::string(table.name) + " t set " + sets +
                  " from json_populate_record(null::app." + std::string(table.name) + ", " +
                  body_ref + ") v" + std::get<std::string>(where) + " returning t.*) " +
                  answer_of("changed", preferences.representation);
  statement.success_status = preferences.representation ? 200 : 204;
  statement.answer_body = preferences.representation;
  return statement;
}

// Adds one object or an array of them, and may settle conflicts on the table's conflict key. The
// column list is the union of the rows' keys, so [{"a":1},{"b":2}] writes a and b for both, with
// null where a row lacks the key; a column default does not step in there.
RestPlan plan_insert(const TableSpec& table, const RestTarget& target, const JsonBody& shape,
                     std::string body, const Preferences& preferences) {
  if (!table.insertable) return Refusal{405, "Rows cannot be added to this table."};
  if (!target.filters.empty() || !target.select.empty() || target.limit) {
    return bad_request("The request form is not understood.");
  }
  if (target.on_conflict && *target.on_conflict != table.conflict_key) {
    return bad_request("The conflict target is not understood.");
  }
  if (shape.top == JsonBody::Top::other) return bad_request("Each row must be a JSON object.");
  auto columns =
      body_columns(table, shape, [](const ColumnSpec& column) { return column.insertable; });
  if (auto* refusal = std::get_if<Refusal>(&columns)) return *refusal;
  RestStatement statement;
  // The rows go to the database as they came, not rebuilt: one object is one row.
  if (shape.top == JsonBody::Top::object) body = "[" + body + "]";
  const std::string body_ref = param_ref(statement.params, std::move(body), "json");
  std::string names;
  std::string merge;
  for (const ColumnSpec* column : std::get<0>(columns)) {
    const std::string name(column->name);
    names += (names.empty() ? "" : ", ") + name;
    // Such a column is written for a new row but not assigned when the row already exists.
    if (!column->updatable) continue;
    // excluded is the row that met the conflict, t the stored one. With keeps_stored, a stored 5
    // stays when 7 arrives, and 7 is taken when the stored value is null.
    merge += (merge.empty() ? "" : ", ") + name + " = " +
             (column->keeps_stored ? "coalesce(t." + name + ", excluded." + name + ")"
                                   : "excluded." + name);
  }
  // Goes after the set list, so an existing row changes just when the incoming value is greater.
  // Against a stored 5, an incoming 5, 4 or null leaves the row as it is, and a row skipped this
  // way is not among the returned or counted ones.
  if (!merge.empty() && !table.later_wins.empty()) {
    const std::string column(table.later_wins);
    merge += " where excluded." + column + " > t." + column;
  }
  std::string conflict;
  // Both the on_conflict parameter and a resolution preference are needed; with one alone a
  // duplicate key makes the statement fail. Merge wins when both preferences are given, and
  // becomes "do nothing" when no written column is updatable.
  if (target.on_conflict && (preferences.merge_duplicates || preferences.ignore_duplicates)) {
    conflict = " on conflict (" + std::string(table.conflict_key) + ") do " +
               (preferences.merge_duplicates && !merge.empty() ? "update set " + merge
                                                               : std::string("nothing"));
  }
  statement.sql = "with added as (insert into app." + std::string(table.name) + " as t (" + names +
                  ") select " + names + " from json_populate_recordset(null::app." +
                  std::string(table.name) + ", " + body_ref + ")" + conflict + " returning t.*) " +
                  answer_of("added", preferences.representation);
  statement.success_status = 201;
  statement.answer_body = preferences.representation;
  return statement;
}

// Builds a call with named arguments, each cast to its declared type. All declared arguments are
// passed: one the body leaves out goes as no value, the same as one given as null.
RestPlan plan_procedure(const ProcedureSpec& procedure, const JsonBody& body) {
  if (body.top != JsonBody::Top::object) return bad_request("The body must be a JSON object.");
  if (body.unreadable_key) {
    return bad_request("The argument '" + *body.unreadable_key + "' is not understood.");
  }
  for (const auto& [key, value] : body.fields) {
    bool known = false;
    for (const auto& argument : procedure.arguments) known = known || argument.name == key;
    if (!known) return bad_request("The argument '" + key.substr(0, 63) + "' is not understood.");
  }
  // A nested value is never put in fields, so the loop above does not see its key.
  if (body.nested) {
    return bad_request("The argument '" + body.nested->substr(0, 63) + "' is not understood.");
  }
  RestStatement statement;
  std::string arguments;
  for (const auto& argument : procedure.arguments) {
    std::optional<std::string> text;
    // As a JSON object would read: the last value of a key given twice.
    for (const auto& [key, value] : body.fields) {
      if (key == argument.name) text = value;
    }
    statement.params.push_back(std::move(text));
    arguments += (arguments.empty() ? "" : ", ") + std::string(argument.name) + " => $" +
                 std::to_string(statement.params.size()) + "::" + std::string(argument.type);
  }
  statement.sql = "select app." + std::string(procedure.name) + "(" + arguments + ")::text";
  statement.success_status = procedure.returns_nothing ? 204 : 200;
  statement.answer_body = !procedure.returns_nothing;
  return statement;
}

}  // namespace

RestPlan plan_rest_statement(http::verb method, const RestTarget& target, std::string body,
                             std::string_view prefer) {
  JsonBody shape;
  shape.top = JsonBody::Top::object;  // no body reads as {}
  if (method != http::verb::get && !body.empty()) {
    auto read = read_json_body(body);
    if (!read) return bad_request("The body is not valid JSON.");
    shape = std::move(*read);
  } else {
    // A GET body is dropped unread. An empty body becomes {}, which lets a procedure be called
    // without arguments, while an update or insert is still refused, having no columns to write.
    body = "{}";
  }
  const Preferences preferences = read_prefer(prefer);
  if (target.is_procedure) {
    const ProcedureSpec* procedure = find_procedure(target.name);
    if (procedure == nullptr) return Refusal{404, "The procedure is not known."};
    if (method != http::verb::post) return Refusal{405, "Procedures are called with POST."};
    return plan_procedure(*procedure, shape);
  }
  const TableSpec* table = find_table(target.name);
  if (table == nullptr) return Refusal{404, "The table is not known."};
  switch (method) {
    case http::verb::get:
      if (target.on_conflict) return bad_request("The request form is not understood.");
      return plan_read(*table, target);
    case http::verb::patch:
      return plan_update(*table, target, shape, std::move(body), preferences);
    case http::verb::post:
      return plan_insert(*table, target, shape, std::move(body), preferences);
    default:
      return Refusal{405, "This method is not supported."};
  }
}

}  // namespace koravent::accounts
