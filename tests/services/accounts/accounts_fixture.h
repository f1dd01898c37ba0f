#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "services/accounts/cluster_database.h"
#include "services/accounts/database/pg_connection.h"
#include "services/accounts/loopback_client.h"
#include "services/accounts/service/accounts_server.h"

namespace koravent::accounts::testing {

inline constexpr const char* kPublicKey = "kv_publishable_Qm7tXw2RzPa5LcHd8JyNvK_3fGsT6bE";
inline constexpr const char* kSecret = "test-signing-secret-of-at-least-32-bytes!";

// The test's own clock: starts at a fixed instant and moves only when told.
class ManualClock {
 public:
  std::chrono::system_clock::time_point now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void advance(std::chrono::seconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  SystemClock clock() {
    return [this] { return now(); };
  }

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_ =
      std::chrono::system_clock::time_point(std::chrono::seconds(1'900'000'000));
};

// One value from the owner's view, as text.
inline std::string owner_value(const TestDatabase& database, const std::string& sql,
                               const SqlParams& params = {}) {
  auto rows = database.owner()->run(sql, params);
  if (!rows.ok()) throw std::runtime_error(sql + ": " + rows.error().message);
  return rows.value().count() == 0 ? std::string() : rows.value().text(0, 0);
}

// Settings for tests: lowest password cost, the test's clock, the service's default limits, and
// test mode (a sign-up is signed in at once), as the test suites' stack runs. Tests of how an
// address is proved turn test mode off.
inline AccountsSettings test_settings(ManualClock& clock) {
  AccountsSettings settings;
  settings.public_key = kPublicKey;
  settings.secret = kSecret;
  settings.password_cost = PasswordCost::lowest;
  settings.test_mode = true;
  settings.clock = clock.clock();
  return settings;
}

// A sign-up's body: its address, its password and the consent it gives.
inline std::string sign_up_body(const std::string& email, const std::string& password) {
  return R"({"email":")" + email + R"(","password":")" + password +
         R"(","data":{"organisation_name":"Grace Church","terms_version":"pilot-2026-09-22","privacy_version":"pilot-2026-09-22","consented_at":"2030-03-17T17:46:40Z"}})";
}

// A running service on a free loopback port over this test's own database.
class AccountsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { start(test_settings(clock_)); }

  void start(AccountsSettings settings) { start(startup_of(std::move(settings))); }

  // The service over this test's database on a free loopback port.
  AccountsStartup startup_of(AccountsSettings settings) {
    AccountsStartup startup;
    startup.settings = std::move(settings);
    startup.database_url = database_.service_url();
    startup.migration_url = database_.owner_url();
    startup.port = 0;
    return startup;
  }

  void start(AccountsStartup startup) {
    server_.reset();
    auto started = AccountsServer::start(std::move(startup));
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
  }

  // `source`: the loopback address the request comes from, when not 127.0.0.1.
  Answer call(boost::beast::http::verb method, const std::string& target,
              const std::string& body = "", const std::string& access_token = "",
              std::map<std::string, std::string> extra = {}, const std::string& source = "") {
    std::map<std::string, std::string> headers{{"apikey", kPublicKey}};
    if (!access_token.empty()) headers["authorization"] = "Bearer " + access_token;
    for (auto& [name, value] : extra) headers[name] = value;
    return send(server_->port(), method, target, body, headers, source);
  }

  // Signs up (consent given) and gives the token answer. The address is then confirmed in the
  // database, a set-up shortcut for the mailed link, unless the test wants it unproved.
  boost::json::object sign_up(const std::string& email,
                              const std::string& password = "correct horse",
                              bool confirmed = true) {
    auto answer =
        call(boost::beast::http::verb::post, "/auth/v1/signup", sign_up_body(email, password));
    EXPECT_EQ(answer.status, 200u) << answer.body;
    if (confirmed) {
      owner_value(database_,
                  "update auth.users set email_confirmed_at = created_at where email = $1",
                  {email});
    }
    return answer.status == 200 ? answer.json().as_object() : boost::json::object();
  }

  ManualClock clock_;
  TestDatabase database_;
  std::unique_ptr<AccountsServer> server_;
};

inline std::string text_of(const boost::json::value& value, const char* key) {
  return std::string(value.as_object().at(key).as_string());
}

}  // namespace koravent::accounts::testing
