// Rights in SQL as the request role with claims: the database refuses, not the C++ code.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/database/request_transaction.h"

namespace koravent::accounts::testing {
namespace {

// Workspace A has an owner, an admin, a planner and a viewer; the outsider owns workspace B.
// Each workspace holds one programme made by its owner.
class SqlRightsTest : public ::testing::Test {
 protected:
  // Seeds through the owner connection, because the roles under test may not write these tables
  // freely. Order matters: a workspace takes its maker's id, a membership takes both ids, and a
  // programme takes a workspace and an author.
  void SetUp() override {
    auto owner = database_.owner();
    auto add_user = [&](const std::string& email) {
      auto rows = owner->run(
          "insert into auth.users (email, password_hash, created_at) values ($1, 'x', now()) "
          "returning id",
          {email});
      return rows.value().text(0, 0);
    };
    for (const char* role : {"owner", "admin", "planner", "viewer", "outsider"}) {
      users_[role] = add_user(std::string(role) + "@example.org");
    }
    auto add_workspace = [&](const std::string& name, const std::string& by) {
      return owner
          ->run(
              "insert into app.organisations (name, created_by, created_at) values ($1, $2, "
              "now()) returning id",
              {name, by})
          .value()
          .text(0, 0);
    };
    workspaces_["own"] = add_workspace("Workspace A", users_["owner"]);
    workspaces_["other"] = add_workspace("Workspace B", users_["outsider"]);
    auto add_member = [&](const std::string& workspace, const std::string& user,
                          const std::string& role) {
      // The insert names no columns, so the values must stay in the table's column order:
      // workspace, user, role, time.
      ASSERT_TRUE(owner
                      ->run("insert into app.organisation_members values ($1, $2, $3, now())",
                            {workspace, user, role})
                      .ok());
    };
    for (const char* role : {"owner", "admin", "planner", "viewer"}) {
      add_member(workspaces_["own"], users_[role], role);
    }
    add_member(workspaces_["other"], users_["outsider"], "owner");
    // Both programmes share the client id 'prg-1'; the workspace id tells them apart, as in the
    // conflict target of the upsert below.
    for (const auto& [key, workspace] : workspaces_) {
      const std::string author = key == "own" ? users_["owner"] : users_["outsider"];
      ASSERT_TRUE(owner
                      ->run("insert into app.programmes (organisation_id, client_id, created_by, "
                            "name, status, client_created_at, client_updated_at) values ($1, "
                            "'prg-1', $2, 'Sunday', 'draft', 1, 1)",
                            {workspace, author})
                      .ok());
    }
  }

  // Runs one statement as the request role for the user, then rolls it back.
  DbResult<std::string> as_user(const std::string& user, const std::string& sql,
                                const SqlParams& params) {
    // The order counts. "set local" and the third argument of set_config (true) hold only until
    // the transaction ends, so both need the "begin" first. The first text of the answer is taken
    // before the rollback, which also clears a transaction that a refused statement has aborted.
    // Every call thus starts from the rows of SetUp.
    auto connection = database_.service();
    connection->run_script("begin; set local role koravent_user");
    // For the user id 42 the claims read {"sub":"42"}. The id is pasted in without escaping, so it
    // must hold no quotes or backslashes.
    connection->run("select set_config('request.jwt.claims', $1, true)",
                    {R"({"sub":")" + user + R"("})"});
    auto answer = first_text(connection->run(sql, params));
    connection->run_script("rollback");
    return answer;
  }

  TestDatabase database_;
  // Ids by the keys of SetUp. "owner" means the owner of Workspace A, also in cases that look at
  // the other workspace.
  std::map<std::string, std::string> users_;
  std::map<std::string, std::string> workspaces_;
};

struct RightsCase {
  const char* role;
  const char* workspace;
  // Counts are text because as_user returns the first value as text.
  const char* read;     // programmes seen
  bool upsert;          // upsert of the existing programme allowed
  const char* marked;   // rows marked deleted
  const char* renamed;  // workspaces renamed
};

TEST_F(SqlRightsTest, EachRoleReadsAndChangesOnlyWhatItMay) {
  // Five users times two workspaces. A role counts only in its own workspace: the owner of A gets
  // nothing in B, and the outsider has an owner's rights in B.
  const RightsCase cases[] = {
      {"owner", "own", "1", true, "1", "1"},     {"admin", "own", "1", true, "1", "1"},
      {"planner", "own", "1", true, "1", "0"},   {"viewer", "own", "1", false, "0", "0"},
      {"outsider", "own", "0", false, "0", "0"}, {"owner", "other", "0", false, "0", "0"},
      {"admin", "other", "0", false, "0", "0"},  {"planner", "other", "0", false, "0", "0"},
      {"viewer", "other", "0", false, "0", "0"}, {"outsider", "other", "1", true, "1", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " in " + c.workspace);
    const std::string user = users_[c.role];
    const std::string workspace = workspaces_[c.workspace];

    // Rows the user may not see are filtered out without an error, so an outsider gets a good
    // answer of "0".
    auto read = as_user(user, "select count(*) from app.programmes where organisation_id = $1",
                        {workspace});
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), c.read);

    // 'prg-1' exists in both workspaces, so an allowed statement takes the "do update" path. That
    // path sets only the name: when the admin edits in A, the admin's id is offered as created_by
    // but the owner's id comes back.
    auto upsert = as_user(
        user,
        "insert into app.programmes (organisation_id, client_id, created_by, name, status, "
        "client_created_at, client_updated_at) values ($1, 'prg-1', $2, 'Edited', 'draft', 1, 2) "
        "on conflict (organisation_id, client_id) do update set name = excluded.name "
        "returning created_by",
        {workspace, user});
    EXPECT_EQ(upsert.ok(), c.upsert) << (upsert.ok() ? "" : upsert.error().message);
    // 42501 is PostgreSQL's insufficient_privilege. Checking it keeps a broken constraint or a
    // syntax error from passing as a refusal.
    if (!upsert.ok()) EXPECT_EQ(upsert.error().state, "42501");
    if (upsert.ok()) {
      // The stored author stays, whoever edits.
      const std::string author =
          std::string(c.workspace) == "own" ? users_["owner"] : users_["outsider"];
      EXPECT_EQ(upsert.value(), author);
    }

    // Each user names the owner of A as the author, yet the row must come back with the caller's
    // own id, so the database does not take created_by from the request. The rollback lets every
    // case use 'prg-new' again.
    auto fresh = as_user(user,
                         "insert into app.programmes (organisation_id, client_id, created_by, "
                         "name, status, client_created_at, client_updated_at) values ($1, "
                         "'prg-new', $2, 'New', 'draft', 1, 1) returning created_by",
                         {workspace, users_["owner"]});
    EXPECT_EQ(fresh.ok(), c.upsert);
    if (fresh.ok()) EXPECT_EQ(fresh.value(), user) << "a new row belongs to its caller";

    // Wrapping the update in "with" turns the number of changed rows into a value that can be
    // read. Rows out of reach are skipped, so a viewer gets "0" and no error.
    auto marked = as_user(user,
                          "with c as (update app.programmes set deleted_at = now() where "
                          "organisation_id = $1 returning 1) select count(*) from c",
                          {workspace});
    ASSERT_TRUE(marked.ok()) << marked.error().message;
    EXPECT_EQ(marked.value(), c.marked);

    // Renaming asks for more than editing: the planner marks one programme above but renames no
    // workspace.
    auto renamed = as_user(user,
                           "with c as (update app.organisations set name = 'Renamed' where id = "
                           "$1 returning 1) select count(*) from c",
                           {workspace});
    ASSERT_TRUE(renamed.ok()) << renamed.error().message;
    EXPECT_EQ(renamed.value(), c.renamed);

    // Nobody may add a membership directly, not even the owner in the owner's own workspace.
    auto joined =
        as_user(user, "insert into app.organisation_members values ($1, $2, 'admin', now())",
                {workspace, user});
    ASSERT_FALSE(joined.ok());
    EXPECT_EQ(joined.error().state, "42501");

    // Here the refusal is an error and not a count of 0, which holds also for users who see no row
    // to delete.
    auto deleted =
        as_user(user, "delete from app.programmes where organisation_id = $1", {workspace});
    ASSERT_FALSE(deleted.ok()) << "programmes are never deleted";
    EXPECT_EQ(deleted.error().state, "42501");
  }
}

TEST_F(SqlRightsTest, AuthTablesAndOutboxAreHiddenFromRequests) {
  for (const char* table :
       {"auth.users", "auth.sessions", "auth.refresh_tokens", "auth.mail_outbox",
        "auth.email_links", "app.organisation_invitations"}) {
    SCOPED_TRACE(table);
    // A table name cannot be a bound parameter, so it is joined to the text; the names are
    // constants from the list above.
    auto read = as_user(users_["owner"], std::string("select count(*) from ") + table, {});
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().state, "42501");
  }
}

TEST_F(SqlRightsTest, MembershipsAreReadOnlyWithinOnesWorkspaces) {
  // The query has no "where", so the row rules alone decide the count. Five memberships exist: the
  // viewer sees the four of A, the outsider the one of B.
  auto own = as_user(users_["viewer"], "select count(*) from app.organisation_members", {});
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own.value(), "4");
  auto outsider = as_user(users_["outsider"], "select count(*) from app.organisation_members", {});
  ASSERT_TRUE(outsider.ok());
  EXPECT_EQ(outsider.value(), "1");
}

TEST_F(SqlRightsTest, TheLoginRoleOwnsNothingAndReadsNothingItself) {
  // No role is set and no claims are given here, unlike in as_user: this is what the bare login
  // can do.
  auto connection = database_.service();
  for (const char* sql : {"select count(*) from app.programmes", "select count(*) from auth.users",
                          "select app.list_my_organisations()"}) {
    SCOPED_TRACE(sql);
    auto answer = connection->run(sql);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().state, "42501");
  }
  // An owner may grant itself rights and by default passes over row rules, so the login role must
  // own no relation. pg_class lists tables, views, indexes and sequences, but not functions.
  auto owned = owner_value(database_,
                           "select count(*) from pg_class c join pg_roles r on r.oid = "
                           "c.relowner where r.rolname = 'koravent_service'");
  EXPECT_EQ(owned, "0");
}

}  // namespace
}  // namespace koravent::accounts::testing
