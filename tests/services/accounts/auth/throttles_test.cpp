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
  // The page of a mailed link, as a browser sends its form.
  Answer press_button(const std::string& token, const std::string& password = "",
                      const std::string& source = "") {
    std::string form = "token=" + token;
    if (!password.empty()) {
      form += "&password=";
      for (const char c : password) form += c == ' ' ? '+' : c;
    }
    return send(server_->port(), verb::post, "/account/confirm", form,
                {{"content-type", "application/x-www-form-urlencoded"}}, source);
  }
  std::string newest_token(const std::string& kind) {
    return owner_value(database_,
                       "select payload->>'token' from auth.mail_outbox where kind = $1 "
                       "order by id desc limit 1",
                       {kind});
  }
};

// Forty wrong passwords at once from two addresses, checked at the service's own cost: each check
// is counted before it is made, so no more than ten are checked for the e-mail, and one more
// only when it is the first try of an address that had not failed on it (the owner's right
// password from another address is never refused for what one address did).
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
  EXPECT_LE(checked.load(), 11);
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

// One address guesses a known e-mail's password a second at a time: each of the owner's sign-ins
// from its own address is let in all the while, and the guesser is stopped at ten.
TEST_F(ThrottlesTest, WrongPasswordsFromOneAddressNeverLockTheOwnerOut) {
  sign_up("ruth@example.org", "correct horse");
  int checked = 0;
  for (int i = 0; i < 40; ++i) {
    const auto guess = sign_in("ruth@example.org", "guess " + std::to_string(i), "127.0.0.2");
    if (guess.status == 400) {
      ++checked;
    } else {
      EXPECT_EQ(guess.status, 429u) << i;
    }
    EXPECT_EQ(sign_in("ruth@example.org", "correct horse").status, 200u) << i;
    clock_.advance(std::chrono::seconds(1));
  }
  EXPECT_EQ(checked, 10);
}

// The same guessing at an address that waits for its mailed link: the owner confirms it with
// the link and the sign-up's password, however many guesses came before.
TEST_F(ThrottlesTest, GuessesAtAnAddressLeaveItsLinkToItsOwner) {
  auto settings = test_settings(clock_);
  settings.test_mode = false;
  start(settings);
  ASSERT_EQ(
      call(verb::post, "/auth/v1/signup", sign_up_body("ruth@example.org", "correct horse")).status,
      200u);
  const std::string link = newest_token("signup_confirmation");
  for (int i = 0; i < 20; ++i) {
    const auto guess = sign_in("ruth@example.org", "guess " + std::to_string(i), "127.0.0.2");
    EXPECT_TRUE(guess.status == 400 || guess.status == 429) << guess.status;
    EXPECT_NE(press_button(link, "guess " + std::to_string(i), "127.0.0.3").status, 200u);
  }
  const auto confirmed = press_button(link, "correct horse");
  EXPECT_EQ(confirmed.status, 200u) << confirmed.body;
  EXPECT_EQ(sign_in("ruth@example.org", "correct horse").status, 200u);
}

// The owner who forgot the password locks its own address out with ten tries, and a second
// address that tries too is held after its first; the reset through the mailbox lifts every lock
// on the e-mail, and the new password signs in at once from both.
TEST_F(ThrottlesTest, APasswordResetLiftsEveryLockOnTheEmail) {
  sign_up("ruth@example.org", "correct horse");
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(sign_in("ruth@example.org", "forgotten " + std::to_string(i)).status, 400u) << i;
  }
  ASSERT_EQ(sign_in("ruth@example.org", "correct horse").status, 429u);
  ASSERT_EQ(sign_in("ruth@example.org", "guess", "127.0.0.2").status, 400u);
  ASSERT_EQ(sign_in("ruth@example.org", "correct horse", "127.0.0.2").status, 429u);

  ASSERT_EQ(recover("ruth@example.org").status, 200u);
  const auto pressed = press_button(newest_token("recovery"));
  ASSERT_EQ(pressed.status, 303u) << pressed.body;
  const std::string location = pressed.headers.at("Location");
  const auto from = location.find("#access_token=") + std::string("#access_token=").size();
  const std::string recovery = location.substr(from, location.find('&', from) - from);
  ASSERT_EQ(call(verb::put, "/auth/v1/user", R"({"password":"new horse"})", recovery).status, 200u);

  EXPECT_EQ(sign_in("ruth@example.org", "new horse").status, 200u);
  EXPECT_EQ(sign_in("ruth@example.org", "new horse", "127.0.0.2").status, 200u);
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
