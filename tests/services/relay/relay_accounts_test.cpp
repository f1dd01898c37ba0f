// Room creation on a relay wired to the real account service: its word on the caller's role in a
// workspace, or without one on the caller's session, decides.
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include "services/relay/invitation_route.h"
#include "services/relay/organisation_check.h"
#include "services/relay/relay_accounts_fixture.h"
#include "services/relay/relay_fixture.h"
#include "services/relay/session_check.h"

namespace koravent::relay::testing {
namespace {

using accounts::testing::owner_value;

class RelayOnAccountsTest : public RelayAccountsTest {
 protected:
  // A relay asking the account service at `accounts`, on a thread of its own as in the relay.
  // Its monotonic clock is the test's; its wall clock is the account service's.
  void start_relay(const std::string& accounts) {
    auto client = AccountServiceClient::create(calls_.get_executor(), accounts,
                                               accounts::testing::kPublicKey);
    ASSERT_TRUE(client.ok()) << client.error();
    RelaySetup setup;
    setup.options.port = 0;
    setup.options.secret = accounts::testing::kSecret;
    setup.clocks = room_clocks_.clocks();
    setup.clocks.wall = clock_.clock();
    setup.check_organisation = make_organisation_check(client.value());
    setup.check_session = make_session_check(client.value(), setup.clocks.monotonic);
    setup.invitations = make_invitation_handler(client.value(), setup.options, clock_.clock());
    auto started = RelayServer::start(std::move(setup));
    ASSERT_TRUE(started.ok()) << started.error();
    relay_ = std::move(started.value());
  }

  // The status of a room's creation by the member, of the workspace unless it is empty; 0 when
  // nothing was answered.
  unsigned create(const std::string& who, const std::string& organisation) {
    std::vector<std::pair<std::string, std::string>> headers{
        {"Authorization", "Bearer " + tokens_[who]}};
    if (!organisation.empty()) headers.emplace_back("x-koravent-organisation", organisation);
    const auto answer =
        raw_exchange(relay_->port(), creation_request(relay_->port(), headers), 10s);
    return answer.answered ? answer.response.result_int() : 0;
  }

  // Signs the member's session out at the account service.
  void sign_out(const std::string& who) {
    const auto answer = call(boost::beast::http::verb::post, "/auth/v1/logout", "", tokens_[who]);
    ASSERT_EQ(answer.status, 204u) << answer.body;
  }

  ManualClocks room_clocks_;
  boost::asio::thread_pool calls_{1};
  std::unique_ptr<RelayServer> relay_;
};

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
  owner_value(database_, "update auth.sessions set revoked_at = now() where user_id = $1",
              {member_id("operator")});
  EXPECT_EQ(create("operator", workspace_), 401u);
}

TEST_F(RelayOnAccountsTest, WithoutAWorkspaceASignedOutSessionCannotCreateARoom) {
  start_relay(accounts_url());
  sign_out("planner");
  owner_value(database_, "update auth.sessions set revoked_at = now() where user_id = $1",
              {member_id("admin")});
  EXPECT_EQ(create("planner", ""), 401u);
  EXPECT_EQ(create("admin", ""), 401u);
  EXPECT_EQ(create("operator", ""), 201u);
}

TEST_F(RelayOnAccountsTest, TheServicesWordOnASessionIsTakenForAtMost30Seconds) {
  start_relay(accounts_url());
  EXPECT_EQ(create("operator", ""), 201u);
  sign_out("operator");
  // Still the word of a moment ago.
  room_clocks_.advance(std::chrono::seconds(30) - std::chrono::milliseconds(1));
  EXPECT_EQ(create("operator", ""), 201u);
  room_clocks_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(create("operator", ""), 401u);
}

TEST_F(RelayOnAccountsTest, AServiceThatIsDownRefusesEveryRoomAsUnverified) {
  start_relay(stop_accounts());
  EXPECT_EQ(create("operator", workspace_), 503u);
  EXPECT_EQ(create("operator", ""), 503u);
}

}  // namespace
}  // namespace koravent::relay::testing
