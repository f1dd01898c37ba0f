#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "services/relay/account_service_client.h"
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

}  // namespace koravent::relay::testing
