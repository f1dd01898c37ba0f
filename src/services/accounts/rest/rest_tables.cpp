/*
 * Keeps the fixed lists of tables and procedures, with their columns and arguments, that a REST
 * request may name, and looks entries up by exact name. Both lists are built on first use and
 * never changed afterwards, so the pointers that find_table and find_procedure give out stay valid
 * and can be read from several threads.
 */
#include "services/accounts/rest/rest_tables.h"

#include <algorithm>

namespace koravent::accounts {

namespace {

// Entries are filled by position, so the order of the fields in ColumnSpec and TableSpec matters:
// {"name", "text", false, true} is a column that can be updated but not inserted, and {"id",
// "uuid"} is neither. A new bool field anywhere but at the end would silently shift these
// meanings.
const std::vector<TableSpec>& tables() {
  static const std::vector<TableSpec> specs{
      {"organisations",
       {{"id", "uuid"},
        {"name", "text", false, true},
        {"created_by", "uuid"},
        {"created_at", "timestamptz"}},
       {"id"},
       {"created_at", "id"},
       "",
       {},
       false,
       true},
      {"organisation_members",
       {{"organisation_id", "uuid"},
        {"user_id", "uuid"},
        {"role", "text"},
        {"created_at", "timestamptz"}},
       {"organisation_id", "user_id"},
       {"created_at", "organisation_id"},
       "",
       {{"organisations", "organisation_id"}},
       false,
       false},
      {"programmes",
       {{"organisation_id", "uuid", true},
        {"client_id", "text", true},
        {"created_by", "uuid", true},
        {"name", "text", true, true},
        {"event_date", "date", true, true},
        {"start_time", "time", true, true},
        {"status", "text", true, true},
        {"items", "jsonb", true, true},
        {"auto_start", "boolean", true, true},
        {"auto_stop", "boolean", true, true},
        {"client_created_at", "bigint", true, true},
        {"client_updated_at", "bigint", true, true},
        {"deleted_at", "timestamptz", true, true, true}},
       {"organisation_id", "client_id"},
       {"client_created_at", "client_id"},
       "organisation_id,client_id",
       {},
       true,
       true,
       "client_updated_at"},
  };
  return specs;
}

// The trailing true is returns_nothing; an entry without it is expected to answer with a body. An
// empty inner list means no arguments.
const std::vector<ProcedureSpec>& procedures() {
  static const std::vector<ProcedureSpec> specs{
      {"list_my_organisations", {}},
      {"ensure_my_organisation", {{"requested_name", "text"}}},
      {"list_my_pending_invitations", {}},
      {"accept_organisation_invitation", {{"invitation_id", "uuid"}}},
      {"list_organisation_team", {{"target_organisation", "uuid"}}},
      {"update_organisation_member_role",
       {{"target_organisation", "uuid"}, {"target_user", "uuid"}, {"next_role", "text"}},
       true},
      {"remove_organisation_team_entry",
       {{"target_organisation", "uuid"}, {"target_user", "uuid"}, {"target_invitation", "uuid"}},
       true},
      {"create_organisation_invitation",
       {{"target_organisation", "uuid"}, {"invitee_email", "text"}, {"invitee_role", "text"}}},
  };
  return specs;
}

// Linear search with a case-sensitive comparison: "programmes" is found, "Programmes" gives
// nullptr. The result points into specs, so the vector must outlive it and must not grow
// meanwhile.
template <class Spec>
const Spec* find_named(const std::vector<Spec>& specs, std::string_view name) {
  auto found =
      std::find_if(specs.begin(), specs.end(), [&](const Spec& spec) { return spec.name == name; });
  return found == specs.end() ? nullptr : &*found;
}

}  // namespace

const TableSpec* find_table(std::string_view name) {
  return find_named(tables(), name);
}

const ProcedureSpec* find_procedure(std::string_view name) {
  return find_named(procedures(), name);
}

// The column belongs to the given table; the pointer is good only as long as that TableSpec lives.
const ColumnSpec* find_column(const TableSpec& table, std::string_view name) {
  return find_named(table.columns, name);
}

}  // namespace koravent::accounts
