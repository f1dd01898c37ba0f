// Throttles that hold however requests arrive, and tables that keep only about a day.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/json/serialize.hpp>
#include <thread>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/database/request_transaction.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

class ThrottlesTest : public AccountsServiceTest {
 protected:
  Answer sign_in(const std::string& email, const std::string& password,
                 const std::string& source = "") {
    return call(verb::post, "/auth/v1/token?grant_type=password",
                json::serialize(json::object{{"email", email}, {"password", password}}), "", {},
                source);
  }
  Answer recover(const std::string& email, const std::string& source = "") {
    return call(verb::post, "/auth/v1/recover", json::serialize(json::object{{"email", email}}), "",
                {}, source);
  }
};

// Forty wrong passwords at once from two addresses, checked at the service's own cost: each check
// is counted before it is made, so no more than ten are ever checked for the e-mail.
TEST_F(ThrottlesTest, ParallelWrongPasswordsAreCheckedAtMostTenTimes) {
  auto settings = test_settings(clock_);
  settings.password_cost = PasswordCost::interactive;
  auto startup = startup_of(settings);
  startup.worker_threads = 4;
  start(startup);
  sign_up("ruth@example.org", "correct horse");
  std::atomic<int> checked{0};
  std::atomic<int> throttled{0};
  std::vector<std::thread> attackers;
  for (int i = 0; i < 40; ++i) {
    attackers.emplace_back([&, i] {
      try {
        const auto status = sign_in("ruth@example.org", "guess " + std::to_string(i),
                                    i % 2 == 0 ? "127.0.0.1" : "127.0.0.2")
                                .status;
        if (status == 400) ++checked;
        if (status == 429) ++throttled;
      } catch (const std::exception&) {
        // counted as neither: the sum below then tells
      }
    });
  }
  for (auto& attacker : attackers) attacker.join();
  EXPECT_LE(checked.load(), 10);
  EXPECT_EQ(checked.load() + throttled.load(), 40);
  EXPECT_EQ(sign_in("ruth@example.org", "correct horse").status, 429u);
}

TEST_F(ThrottlesTest, ARightPasswordIsNoFailure) {
  sign_up("ruth@example.org", "correct horse");
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(sign_in("ruth@example.org", "correct horse").status, 200u) << i;
  }
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from auth.throttle_events "
                        "where kind = 'sign_in_failure'"),
            "0");
}

// One client cannot have a reset mail sent to every address it knows: ten an hour from one
// address, whatever the e-mails; another client is not held up by it.
TEST_F(ThrottlesTest, RecoveryIsLimitedPerClientAddress) {
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(recover("p" + std::to_string(i) + "@example.org").status, 200u) << i;
  }
  auto eleventh = recover("p10@example.org");
  EXPECT_EQ(eleventh.status, 429u);
  EXPECT_FALSE(text_of(eleventh.json(), "msg").empty());
  EXPECT_EQ(recover("p10@example.org", "127.0.0.2").status, 200u);
  clock_.advance(std::chrono::hours(1));
  EXPECT_EQ(recover("p11@example.org").status, 200u);
}

// Throttle rows for subjects never seen again, and links used or expired, go a day later.
TEST_F(ThrottlesTest, ThrottleRowsAndLinksMoreThanADayOldGo) {
  // Thirty e-mails never seen again, slowly enough for the address's own limit.
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(sign_in("p" + std::to_string(i) + "@example.org", "wrong horse").status, 400u);
    clock_.advance(std::chrono::seconds(31));
  }
  sign_up("used@example.org");
  sign_up("unused@example.org", "correct horse", false);
  ASSERT_EQ(recover("used@example.org").status, 200u);
  const std::string link = owner_value(
      database_, "select payload->>'token' from auth.mail_outbox where kind = 'recovery'");
  ASSERT_EQ(send(server_->port(), verb::post, "/account/confirm", "token=" + link,
                 {{"content-type", "application/x-www-form-urlencoded"}})
                .status,
            303u);
  const auto old_rows = [&](const std::string& since) {
    return owner_value(database_,
                       "select (select count(*) from auth.throttle_events where at <= "
                       "$1::timestamptz) || ' ' || (select count(*) from auth.email_links "
                       "where created_at <= $1::timestamptz)",
                       {since});
  };
  const std::string start = timestamp_text(clock_.now());
  EXPECT_EQ(old_rows(start), "64 3");

  // Two days on (a day past every link's end), one more sign-in failure tidies up.
  clock_.advance(std::chrono::hours(49));
  sign_up("fresh@example.org", "correct horse", false);
  ASSERT_EQ(sign_in("anyone@example.org", "wrong horse").status, 400u);
  EXPECT_EQ(old_rows(start), "0 0");
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.email_links"), "1")
      << "the fresh sign-up's link stays";
}

}  // namespace
}  // namespace koravent::accounts::testing
