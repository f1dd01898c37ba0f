/*
 * Runs the accounts server inside the test process and talks to it over plain HTTP on loopback. A
 * test database is cloned from a migrated PostgreSQL template, the settings bind the test's clock,
 * and the fixture passes both to the server before the test body runs. Requests go out through one
 * helper that opens a fresh connection and copies the reply into a plain struct, while stored rows
 * are read behind the server's back as the database owner. The server shares the clock and the
 * database with the test, so both have to outlive it.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "services/accounts/accounts_server.h"
#include "services/accounts/pg_connection.h"

namespace koravent::accounts::testing {

inline constexpr const char* kPublicKey = "kv_publishable_Qm7tXw2RzPa5LcHd8JyNvK_3fGsT6bE";
inline constexpr const char* kSecret = "test-signing-secret-of-at-least-32-bytes!";

// The test's own clock: starts at a fixed instant and moves only when told.
class ManualClock {
 public:
  // Takes the mutex because the server may read the time while the test moves it.
  std::chrono::system_clock::time_point now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void advance(std::chrono::seconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  // The returned function holds a pointer to this object, so the clock must outlive everything
  // that was given it.
  SystemClock clock() {
    return [this] { return now(); };
  }

 private:
  mutable std::mutex mutex_;
  // This instant is 2030-03-17T17:46:40Z, the same moment that sign_up sends as consented_at.
  std::chrono::system_clock::time_point now_ =
      std::chrono::system_clock::time_point(std::chrono::seconds(1'900'000'000));
};

// A database of this test's own, copied from the fixture cluster's migrated template.
class TestDatabase {
 public:
  TestDatabase() {
    // The environment variable names a file whose first line is the cluster's folder; that folder
    // becomes the host part of every connection string here.
    const char* path_file = std::getenv("KORAVENT_TEST_CLUSTER_FILE");
    if (path_file == nullptr) throw std::runtime_error("KORAVENT_TEST_CLUSTER_FILE is not set");
    std::ifstream in(path_file);
    std::getline(in, folder_);
    // The process id keeps parallel test processes apart and the counter keeps databases within
    // one process apart: process 4242 makes test_4242_0, then test_4242_1. The name goes into the
    // SQL unquoted, which works because it holds only lower-case letters, digits and underscores.
    static std::atomic<int> counter{0};
    name_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    admin("create database " + name_ + " template koravent_template owner koravent_owner");
  }
  // Force ends the sessions still open on the database, which would otherwise make PostgreSQL
  // refuse the drop.
  ~TestDatabase() { admin("drop database if exists " + name_ + " with (force)"); }

  std::string url(const std::string& user) const {
    return "host=" + folder_ + " user=" + user + " dbname=" + name_;
  }
  std::string service_url() const { return url("koravent_service"); }
  std::string owner_url() const { return url("koravent_owner"); }
  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }

  // A connection as the owner, for looking at what the service stored.
  std::unique_ptr<PgConnection> owner() const { return connect(owner_url()); }
  std::unique_ptr<PgConnection> service() const { return connect(service_url()); }

  // Throws instead of returning an error, so a missing cluster ends the test at once with the
  // connection string in the message.
  static std::unique_ptr<PgConnection> connect(const std::string& url) {
    auto opened = PgConnection::open(url);
    if (!opened.ok()) throw std::runtime_error("no connection: " + url);
    return std::move(opened.value());
  }

 private:
  void admin(const std::string& sql) const {
    // Connects to the postgres database because PostgreSQL cannot drop the database a session is
    // in, nor copy a template that others are connected to.
    auto connection = connect("host=" + folder_ + " user=postgres dbname=postgres");
    auto done = connection->run_script(sql);
    if (!done.ok()) throw std::runtime_error(sql + ": " + done.error().message);
  }

  std::string folder_;
  std::string name_;
};

// One value from the owner's view, as text.
inline std::string owner_value(const TestDatabase& database, const std::string& sql,
                               const SqlParams& params = {}) {
  auto rows = database.owner()->run(sql, params);
  if (!rows.ok()) throw std::runtime_error(sql + ": " + rows.error().message);
  // No row gives an empty string, so a caller cannot tell it from a stored empty text.
  return rows.value().count() == 0 ? std::string() : rows.value().text(0, 0);
}

// Header names are kept as the server spelled them and looked up case-sensitively; of a repeated
// header only the last value stays.
struct Answer {
  unsigned status = 0;
  std::string body;
  std::map<std::string, std::string> headers;

  // Throws when the body is not JSON, an empty body included.
  boost::json::value json() const { return boost::json::parse(body); }
};

// One request to 127.0.0.1:port on its own connection.
inline Answer send(unsigned short port, boost::beast::http::verb method, const std::string& target,
                   const std::string& body = "",
                   std::map<std::string, std::string> headers = {{"apikey", kPublicKey}}) {
  namespace http = boost::beast::http;
  boost::asio::io_context io;
  boost::beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(30));
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  // A map passed by the caller replaces the default one whole, so a request without the apikey
  // header is made by passing a map that lacks it.
  for (const auto& [name, value] : headers) request.set(name, value);
  if (!body.empty()) request.set(http::field::content_type, "application/json");
  request.body() = body;
  // Works out Content-Length from the body, so it has to come after the body is set.
  request.prepare_payload();
  http::write(stream, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  Answer answer{response.result_int(), response.body(), {}};
  for (const auto& field : response) {
    answer.headers[std::string(field.name_string())] = std::string(field.value());
  }
  return answer;
}

// Settings for tests: lowest password cost, the test's clock, the service's default limits.
inline AccountsSettings test_settings(ManualClock& clock) {
  AccountsSettings settings;
  settings.public_key = kPublicKey;
  settings.secret = kSecret;
  settings.password_cost = PasswordCost::lowest;
  // Ties the settings to this very clock object: advancing it later also moves the time the
  // running server sees.
  settings.clock = clock.clock();
  return settings;
}

// A running service on a free loopback port over this test's own database.
class AccountsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { start(test_settings(clock_)); }

  // A test may call this again with other settings. The old server is gone before the new one
  // starts, and the database stays, so stored accounts survive the restart.
  void start(AccountsSettings settings) {
    server_.reset();
    AccountsStartup startup;
    startup.settings = std::move(settings);
    // The server works as the service role, while migrations get the owner's connection.
    startup.database_url = database_.service_url();
    startup.migration_url = database_.owner_url();
    // Port 0 lets the system pick a free port; call asks the server which one it got.
    startup.port = 0;
    auto started = AccountsServer::start(std::move(startup));
    // A failed assertion leaves only this function, with server_ still null.
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
  }

  Answer call(boost::beast::http::verb method, const std::string& target,
              const std::string& body = "", const std::string& access_token = "",
              std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> headers{{"apikey", kPublicKey}};
    if (!access_token.empty()) headers["authorization"] = "Bearer " + access_token;
    // Applied last, so an extra header can replace the key or the token set above.
    for (auto& [name, value] : extra) headers[name] = value;
    return send(server_->port(), method, target, body, headers);
  }

  // Signs up (consent given) and gives the token answer.
  boost::json::object sign_up(const std::string& email, const std::string& password = "correct horse") {
    // The address and password are pasted into the JSON as they are, so they must not contain
    // quotes or backslashes.
    auto answer = call(boost::beast::http::verb::post, "/auth/v1/signup",
                       R"({"email":")" + email + R"(","password":")" + password +
                           R"(","data":{"organisation_name":"Grace Church","terms_version":"pilot-2026-09-22","privacy_version":"pilot-2026-09-22","consented_at":"2030-03-17T17:46:40Z"}})");
    // ASSERT macros cannot be used in a function that returns a value, so a failed sign-up is
    // recorded here and the caller gets an empty object.
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return answer.status == 200 ? answer.json().as_object() : boost::json::object();
  }

  ManualClock clock_;
  // Members are destroyed in reverse order: the server stops first, then the database is dropped,
  // and the clock goes last.
  TestDatabase database_;
  std::unique_ptr<AccountsServer> server_;
};

// Throws when the key is missing or its value is not a string, which fails the test at that point.
inline std::string text_of(const boost::json::value& value, const char* key) {
  return std::string(value.as_object().at(key).as_string());
}

}  // namespace koravent::accounts::testing
