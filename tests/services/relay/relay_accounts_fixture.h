#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/relay/account_service_client.h"
#include "services/relay/invitation_route.h"
#include "services/relay/organisation_check.h"
#include "services/relay/relay_fixture.h"
#include "services/relay/session_check.h"
#include "services/team_fixture.h"

namespace koravent::relay::testing {

// The team's account service running in-process, and the relay's client of it on an executor
// that the test runs itself.
class RelayAccountsTest : public accounts::testing::TeamServiceTest {
 protected:
  std::string accounts_url() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  std::shared_ptr<const AccountServiceClient> client(
      const std::string& url, std::chrono::milliseconds timeout = kAccountServiceTimeout) {
    auto made = AccountServiceClient::create(io_.get_executor(), url, accounts::testing::kPublicKey,
                                             timeout);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
    return made.ok() ? made.value() : nullptr;
  }

  // Runs the exchanges under way to their end: their own time-out bounds each of them.
  void run_calls() {
    io_.restart();
    io_.run_for(std::chrono::seconds(30));
  }

  // The outsider's own workspace, foreign to the Grace Church team.
  std::string foreign_workspace() {
    return accounts::testing::text_of(
        rpc("outsider", "list_my_organisations", {}).json().as_array().at(0), "organisation_id");
  }

  // The account service goes away; its port then refuses connections.
  std::string stop_accounts() {
    const std::string url = accounts_url();
    server_.reset();
    return url;
  }

  boost::asio::io_context io_;
};

// A relay in the test, wired to the team's account service as the real one is.
class RelayOnAccountsTest : public RelayAccountsTest {
 protected:
  // A relay asking the account service at `accounts`, on a thread of its own as in the relay,
  // with these options (its port, secret and signing aside). Its monotonic clock is the test's;
  // its wall clock is the account service's.
  void start_relay(const std::string& accounts, RelayOptions options = {}) {
    auto client = AccountServiceClient::create(calls_.get_executor(), accounts,
                                               accounts::testing::kPublicKey);
    ASSERT_TRUE(client.ok()) << client.error();
    RelaySetup setup;
    setup.options = std::move(options);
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

  // The answer to a room's creation by the member, of the workspace unless it is empty.
  RawAnswer creation(const std::string& who, const std::string& organisation,
                     const std::string& feature = "collaboration") {
    std::vector<std::pair<std::string, std::string>> headers{
        {"Authorization", "Bearer " + tokens_[who]}, {"x-koravent-feature", feature}};
    if (!organisation.empty()) headers.emplace_back("x-koravent-organisation", organisation);
    return raw_exchange(relay_->port(), creation_request(relay_->port(), headers), 10s);
  }

  // The status of a room's creation by the member, of the workspace unless it is empty; 0 when
  // nothing was answered.
  unsigned create(const std::string& who, const std::string& organisation) {
    const auto answer = creation(who, organisation);
    return answer.answered ? answer.response.result_int() : 0;
  }

  // A room of the member without a workspace; its ids are empty unless it was created.
  CreatedRoom room_of(const std::string& who, const std::string& feature = "collaboration") {
    return created_room(creation(who, "", feature));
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

}  // namespace koravent::relay::testing
