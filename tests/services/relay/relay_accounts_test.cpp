// Room creation on a relay wired to the real account service: its word on the caller's role in a
// workspace, or without one on the caller's session, decides.
#include <gtest/gtest.h>

#include "services/relay/relay_accounts_fixture.h"

namespace koravent::relay::testing {
namespace {

using accounts::testing::owner_value;

// With no workspace named, the viewer gets 201 where the workspace gave 403: a role limits only
// requests that name its workspace.
TEST_F(RelayOnAccountsTest, TheMembersRoleInTheWorkspaceDecides) {
  start_relay(accounts_url());
  const struct {
    const char* who;
    std::string organisation;
    unsigned status;
  } cases[] = {
      {"operator", workspace_, 201},
      {"viewer", workspace_, 403},
      {"operator", foreign_workspace(), 403},
      {"viewer", "", 201},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(create(c.who, c.organisation), c.status) << c.who << " in '" << c.organisation << "'";
  }
}

TEST_F(RelayOnAccountsTest, ARevokedSessionIsSignedOutForAWorkspace) {
  start_relay(accounts_url());
  // Only the session row changes, so the operator's membership still stands and the 401 comes from
  // the session, not from the role, which would give 403.
  owner_value(database_, "update auth.sessions set revoked_at = now() where user_id = $1",
              {member_id("operator")});
  EXPECT_EQ(create("operator", workspace_), 401u);
}

TEST_F(RelayOnAccountsTest, WithoutAWorkspaceASignedOutSessionCannotCreateARoom) {
  start_relay(accounts_url());
  // Two ways to end a session, signing out and a revoked row, must both give 401. The untouched
  // operator's 201 shows that the refusal is per session.
  sign_out("planner");
  owner_value(database_, "update auth.sessions set revoked_at = now() where user_id = $1",
              {member_id("admin")});
  EXPECT_EQ(create("planner", ""), 401u);
  EXPECT_EQ(create("admin", ""), 401u);
  EXPECT_EQ(create("operator", ""), 201u);
}

TEST_F(RelayOnAccountsTest, TheServicesWordOnASessionIsTakenForAtMost30Seconds) {
  start_relay(accounts_url());
  // This creation must come before the sign-out: it gives the relay the answer that it reuses at
  // 29.999 s.
  EXPECT_EQ(create("operator", ""), 201u);
  sign_out("operator");
  // Still the word of a moment ago.
  room_clocks_.advance(std::chrono::seconds(30) - std::chrono::milliseconds(1));
  EXPECT_EQ(create("operator", ""), 201u);
  // This reaches exactly 30 s, where the old answer no longer counts.
  room_clocks_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(create("operator", ""), 401u);
}

TEST_F(RelayOnAccountsTest, AServiceThatIsDownRefusesEveryRoomAsUnverified) {
  // The service stops before the relay starts, so no earlier answer can stand in.
  start_relay(stop_accounts());
  EXPECT_EQ(create("operator", workspace_), 503u);
  EXPECT_EQ(create("operator", ""), 503u);
}

}  // namespace
}  // namespace koravent::relay::testing
