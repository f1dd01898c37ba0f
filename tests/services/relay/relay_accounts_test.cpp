// Rooms of a workspace on a relay wired to the real account service: its word decides.
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include "services/relay/invitation_route.h"
#include "services/relay/organisation_check.h"
#include "services/relay/relay_accounts_fixture.h"
#include "services/relay/relay_fixture.h"

namespace koravent::relay::testing {
namespace {

using accounts::testing::owner_value;

class RelayOnAccountsTest : public RelayAccountsTest {
 protected:
  // A relay asking the account service at `accounts`, on a thread of its own as in the relay.
  void start_relay(const std::string& accounts) {
    auto client = AccountServiceClient::create(calls_.get_executor(), accounts,
                                               accounts::testing::kPublicKey);
    ASSERT_TRUE(client.ok()) << client.error();
    RelaySetup setup;
    setup.options.port = 0;
    setup.options.secret = accounts::testing::kSecret;
    setup.check_organisation = make_organisation_check(client.value());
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

TEST_F(RelayOnAccountsTest, AServiceThatIsDownRefusesOnlyRoomsOfAWorkspace) {
  start_relay(stop_accounts());
  EXPECT_EQ(create("operator", workspace_), 503u);
  EXPECT_EQ(create("operator", ""), 201u);
}

}  // namespace
}  // namespace koravent::relay::testing
