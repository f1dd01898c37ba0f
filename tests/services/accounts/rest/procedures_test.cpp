// Workspace, invitation and team procedures over HTTP, with the locks of the team page.
#include <gtest/gtest.h>
#include <algorithm>

#include <thread>

#include "services/team_fixture.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

// Calls the workspace, invitation and team procedures as named people and checks the status of
// each answer, then the lists, ids or mail rows left behind. The table tests run their cases in
// order against one workspace, so a change that is accepted is seen by the cases after it. Time
// comes from the fixture's clock_, which the tests move by hand; after a jump of days a person
// signs in again before calling. Someone the fixture does not know needs an entry in tokens_
// first.
class ProceduresTest : public TeamServiceTest {};

TEST_F(ProceduresTest, RoleChangesFollowTheTeamLocks) {
  // The refusals come before the three changes that succeed, so each is tried on the roles the
  // team began with. Were admin2 made a planner first, the case of an admin touching an admin
  // would no longer test that lock.
  struct Case {
    const char* actor;
    const char* target;
    const char* next_role;
    unsigned status;
  } cases[] = {
      {"owner", "owner", "viewer", 403},       // one's own row
      {"admin", "owner", "viewer", 403},       // the owner's row
      {"admin", "admin2", "viewer", 403},      // an admin never touches an admin
      {"admin", "planner", "admin", 403},      // only the owner grants admin
      {"owner", "planner", "owner", 403},      // owner is never granted
      {"planner", "viewer", "operator", 403},  // planners do not manage
      {"outsider", "viewer", "operator", 403}, {"owner", "planner", "unknown", 400},
      {"admin", "viewer", "operator", 204},    {"owner", "admin2", "planner", 204},
      {"owner", "operator", "admin", 204},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.actor) + " sets " + c.target + " to " + c.next_role);
    auto answer = rpc(c.actor, "update_organisation_member_role",
                      {{"target_organisation", workspace_},
                       {"target_user", member_id(c.target)},
                       {"next_role", c.next_role}});
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (c.status >= 400) EXPECT_FALSE(text_of(answer.json(), "message").empty());
  }
  auto team = rpc("viewer", "list_organisation_team", {{"target_organisation", workspace_}});
  ASSERT_EQ(team.status, 200u) << team.body;
  // Keyed by email so the order of the list does not matter. A member missing from the list reads
  // as an empty role and fails the comparison below.
  std::map<std::string, std::string> roles;
  const auto entries = team.json();
  for (const auto& entry : entries.as_array()) {
    roles[text_of(entry, "email")] = text_of(entry, "role");
  }
  // The roles left by the three accepted changes: viewer to operator, admin2 to planner, operator
  // to admin. The owner's row was aimed at twice and stays as it was.
  EXPECT_EQ(roles["viewer@example.org"], "operator");
  EXPECT_EQ(roles["admin2@example.org"], "planner");
  EXPECT_EQ(roles["operator@example.org"], "admin");
  EXPECT_EQ(roles["owner@example.org"], "owner");
}

TEST_F(ProceduresTest, RemovalsAndInvitationsFollowTheTeamLocks) {
  // The whole table is built before the first call, so the member ids are looked up while everyone
  // is still on the team. Order matters further down: admin2 is refused to the admin before the
  // owner removes it, and deputy must be invited as admin before the admin tries to invite the
  // same address as viewer.
  struct Case {
    const char* actor;
    const char* procedure;
    json::object body;
    unsigned status;
  } cases[] = {
      {"admin", "remove_organisation_team_entry", {{"target_user", member_id("admin2")}}, 403},
      {"admin", "remove_organisation_team_entry", {{"target_user", member_id("admin")}}, 403},
      {"owner", "remove_organisation_team_entry", {{"target_user", member_id("owner")}}, 403},
      {"viewer", "remove_organisation_team_entry", {{"target_user", member_id("planner")}}, 403},
      {"admin", "remove_organisation_team_entry", {{"target_user", member_id("viewer")}}, 204},
      {"owner", "remove_organisation_team_entry", {{"target_user", member_id("admin2")}}, 204},
      {"admin",
       "create_organisation_invitation",
       {{"invitee_email", "new@example.org"}, {"invitee_role", "admin"}},
       403},
      {"planner",
       "create_organisation_invitation",
       {{"invitee_email", "new@example.org"}, {"invitee_role", "viewer"}},
       403},
      {"owner",
       "create_organisation_invitation",
       {{"invitee_email", "planner@example.org"}, {"invitee_role", "viewer"}},
       409},
      {"owner",
       "create_organisation_invitation",
       {{"invitee_email", "not-an-address"}, {"invitee_role", "viewer"}},
       400},
      {"owner",
       "create_organisation_invitation",
       {{"invitee_email", "boss@example.org"}, {"invitee_role", "owner"}},
       403},
      {"owner",
       "create_organisation_invitation",
       {{"invitee_email", "Deputy@Example.org "}, {"invitee_role", "admin"}},
       200},
      // Re-inviting deputy's pending admin invitation is the owner's alone.
      {"admin",
       "create_organisation_invitation",
       {{"invitee_email", "deputy@example.org"}, {"invitee_role", "viewer"}},
       403},
      {"admin",
       "create_organisation_invitation",
       {{"invitee_email", "helper@example.org"}, {"invitee_role", "planner"}},
       200},
  };
  // Taken by non-const reference because the workspace id is added to each body here. The trace
  // text is made before that and shows the body as the table has it.
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.actor) + " " + c.procedure + " " + json::serialize(c.body));
    c.body["target_organisation"] = workspace_;
    auto answer = rpc(c.actor, c.procedure, c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
  }
  // Members first, then pending invitations.
  auto team = rpc("owner", "list_organisation_team", {{"target_organisation", workspace_}});
  ASSERT_EQ(team.status, 200u);
  std::vector<std::string> statuses;
  const auto entries = team.json();
  for (const auto& entry : entries.as_array()) statuses.push_back(text_of(entry, "status"));
  // owner, admin, planner, operator; viewer and admin2 were removed
  EXPECT_EQ(statuses, (std::vector<std::string>{"active", "active", "active", "active", "pending",
                                                "pending"}));
  // Both invitations carry the same injected time, so their order between them is the ids'.
  const auto& pending = entries.as_array();
  const auto deputy = std::find_if(
      pending.begin() + 4, pending.end(),
      [](const json::value& entry) { return text_of(entry, "email") == "deputy@example.org"; });
  ASSERT_NE(deputy, pending.end());
  // Nobody has signed up with deputy's address, so the entry has no account to name yet.
  EXPECT_TRUE(deputy->at("user_id").is_null());
  // The six refused invitations above queued no mail: 5 + 2 = 7.
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from auth.mail_outbox where kind = "
                        "'organisation_invitation'"),
            "7");  // five joins, deputy, helper
}

TEST_F(ProceduresTest, ReInvitingRenewsTheOpenInvitationWithTheNewRole) {
  auto first = rpc("owner", "create_organisation_invitation",
                   {{"target_organisation", workspace_},
                    {"invitee_email", "ruth@example.org"},
                    {"invitee_role", "viewer"}});
  // Ten days leave the first invitation still open, so the second call meets an open one and not
  // an expired one.
  clock_.advance(std::chrono::hours(24 * 10));
  sign_in_again("owner");
  auto second = rpc("owner", "create_organisation_invitation",
                    {{"target_organisation", workspace_},
                     {"invitee_email", "ruth@example.org"},
                     {"invitee_role", "planner"}});
  ASSERT_EQ(second.status, 200u);
  // The same id means the open invitation was changed in place. A second one beside it would also
  // make the pending list below hold two entries.
  EXPECT_EQ(first.json().at("invitation_id"), second.json().at("invitation_id"));
  auto ruth = sign_up("ruth@example.org");
  tokens_["ruth"] = text_of(ruth, "access_token");
  // Day 20: the first sending alone would have expired on day 14.
  clock_.advance(std::chrono::hours(24 * 10));
  sign_in_again("ruth");
  // The renewal on day 10 starts the 14 days afresh, so the invitation runs to day 24 and is still
  // listed on day 20.
  auto pending = rpc("ruth", "list_my_pending_invitations", {});
  ASSERT_EQ(pending.status, 200u);
  ASSERT_EQ(pending.json().as_array().size(), 1u);
  EXPECT_EQ(text_of(pending.json().as_array().at(0), "role"), "planner");
  EXPECT_EQ(text_of(pending.json().as_array().at(0), "organisation_name"), "Grace Church");
}

TEST_F(ProceduresTest, AnInvitationIsTakenOnlyByItsEmailOnceAndBeforeItExpires) {
  // The id is returned by value, so it outlives the parsed answer and can go into a later request
  // body as it is. If the invitation was refused, at() throws for the missing id and the test ends
  // there.
  auto invite = [&](const std::string& email) {
    return rpc("owner", "create_organisation_invitation",
               {{"target_organisation", workspace_},
                {"invitee_email", email},
                {"invitee_role", "viewer"}})
        .json()
        .at("invitation_id");
  };
  const auto for_ruth = invite("ruth@example.org");
  const auto for_late = invite("late@example.org");
  tokens_["ruth"] = text_of(sign_up("ruth@example.org"), "access_token");
  tokens_["late"] = text_of(sign_up("late@example.org"), "access_token");

  // Tried while the invitation is still open, so the refusal can only come from the caller's
  // address. The outsider gets 404, as for an id that does not exist, and not 403.
  EXPECT_EQ(rpc("outsider", "accept_organisation_invitation", {{"invitation_id", for_ruth}}).status,
            404u);
  EXPECT_EQ(rpc("ruth", "accept_organisation_invitation", {{"invitation_id", for_ruth}}).status,
            200u);
  // Accepting is not repeatable: the second try by the right person is a conflict, not another
  // success.
  EXPECT_EQ(rpc("ruth", "accept_organisation_invitation", {{"invitation_id", for_ruth}}).status,
            409u);
  // One second past the 14 days. This invitation was never renewed or taken, so its age alone
  // gives the 410 below.
  clock_.advance(std::chrono::hours(24 * 14) + std::chrono::seconds(1));
  sign_in_again("late");
  EXPECT_EQ(rpc("late", "accept_organisation_invitation", {{"invitation_id", for_late}}).status,
            410u);
  // A malformed id is told apart from an expired or unknown invitation.
  EXPECT_EQ(rpc("late", "accept_organisation_invitation", {{"invitation_id", "not-a-uuid"}}).status,
            400u);

  sign_in_again("ruth");
  auto memberships = rpc("ruth", "list_my_organisations", {});
  // One membership shows that the repeated acceptance added no second one, and that signing up
  // alone makes no workspace.
  ASSERT_EQ(memberships.json().as_array().size(), 1u);
  EXPECT_EQ(text_of(memberships.json().as_array().at(0), "role"), "viewer");
}

TEST_F(ProceduresTest, ConcurrentEnsuresMakeOneWorkspace) {
  // The account has no workspace yet, so all eight calls compete to make its first.
  const std::string token = text_of(sign_up("new@example.org"), "access_token");
  std::vector<std::thread> windows;
  // Sized before the threads start: each thread writes only its own element, so no lock is needed
  // and the vector never moves.
  std::vector<unsigned> statuses(8);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // The index is copied because the loop goes on changing it; the rest is held by reference and
    // outlives the threads, which are joined below.
    windows.emplace_back([&, i] {
      statuses[i] = call(verb::post, "/rest/v1/rpc/ensure_my_organisation",
                         R"({"requested_name":null})", token)
                        .status;
    });
  }
  // Every thread must end before the statuses are read.
  for (auto& window : windows) window.join();
  for (auto status : statuses) EXPECT_EQ(status, 200u);
  auto memberships = call(verb::post, "/rest/v1/rpc/list_my_organisations", "{}", token);
  ASSERT_EQ(memberships.json().as_array().size(), 1u);
  // A null requested_name gives the default name.
  EXPECT_EQ(text_of(memberships.json().as_array().at(0), "organisation_name"), "My workspace");
  // An account that already belongs to a workspace gets no new one.
  auto admin = rpc("admin", "ensure_my_organisation", {{"requested_name", "Mine"}});
  // The requested "Mine" is ignored and the row of the existing workspace comes back.
  ASSERT_EQ(admin.json().as_array().size(), 1u);
  EXPECT_EQ(text_of(admin.json().as_array().at(0), "organisation_id"), workspace_);
}

TEST_F(ProceduresTest, MembershipsComeOldestFirst) {
  const std::string outsider_workspace = text_of(
      rpc("outsider", "list_my_organisations", {}).json().as_array().at(0), "organisation_id");
  // The clock stands still unless moved, so without these seconds both of the planner's
  // memberships could carry the same time and age would not settle their order.
  clock_.advance(std::chrono::seconds(5));
  auto invited = rpc("outsider", "create_organisation_invitation",
                     {{"target_organisation", outsider_workspace},
                      {"invitee_email", "planner@example.org"},
                      {"invitee_role", "viewer"}});
  // Asserted, since without this second membership the order below would have nothing to compare.
  ASSERT_EQ(rpc("planner", "accept_organisation_invitation",
                {{"invitation_id", invited.json().at("invitation_id")}})
                .status,
            200u);
  auto memberships = rpc("planner", "list_my_organisations", {});
  ASSERT_EQ(memberships.json().as_array().size(), 2u);
  EXPECT_EQ(text_of(memberships.json().as_array().at(0), "organisation_id"), workspace_);
  EXPECT_EQ(text_of(memberships.json().as_array().at(1), "organisation_id"), outsider_workspace);
}

}  // namespace
}  // namespace koravent::accounts::testing
