// Start-up refusals and the database going away.
#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "services/accounts/accounts_options.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;

// The lambda holds its own copy of the map, so the lookup outlives the argument. A name that is
// not in the map gives nullopt, and the real environment of the test process plays no part.
EnvLookup environment_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// Port 0 is a legal value here. The flags stay the same for the first three reads, so only the
// secret decides between refusal and success.
TEST(AccountsOptions, TheSecretComesOnlyFromTheEnvironmentOrAFileAndIsLongEnough) {
  const std::vector<std::string> flags{"--public-key", kPublicKey, "--port", "0"};
  EXPECT_FALSE(read_accounts_command(flags, environment_of({})).ok());
  // 31 characters is one short of the limit; the next read passes with 32, which pins the boundary
  // from both sides.
  EXPECT_FALSE(read_accounts_command(
                   flags, environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(31, 's')}}))
                   .ok());
  auto good = read_accounts_command(
      flags, environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')}}));
  ASSERT_TRUE(good.ok()) << good.error();
  // Only the port was given. The address, the limit of 10, the 10 seconds of grace and the
  // unconfirmed email below are the defaults.
  EXPECT_EQ(good.value().startup.port, 0);
  EXPECT_EQ(good.value().startup.address, "127.0.0.1");
  EXPECT_EQ(good.value().startup.settings.sign_in_failure_limit, 10);
  EXPECT_EQ(good.value().startup.settings.refresh_reuse_grace, std::chrono::seconds(10));
  EXPECT_FALSE(good.value().startup.settings.confirm_email);
  // Not as a flag: a secret on a command line is visible to every user of the machine.
  EXPECT_FALSE(
      read_accounts_command({"--public-key", kPublicKey, "--jwt-secret", std::string(40, 's')},
                            environment_of({}))
          .ok());
}

// One command mixes the accepted forms: "--name=value", a bare switch, "--name value", and
// variables with the KORAVENT_ACCOUNTS_ prefix. The flag --port thus has the variable
// KORAVENT_ACCOUNTS_PORT.
TEST(AccountsOptions, FlagsAndTheirEnvironmentNames) {
  auto command = read_accounts_command(
      {"--public-key", kPublicKey, "--sign-in-failure-limit=1000", "--confirm-email",
       "--password-cost", "lowest"},
      environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')},
                      {"KORAVENT_ACCOUNTS_PORT", "47400"},
                      {"KORAVENT_ACCOUNTS_REFRESH_REUSE_GRACE_SECONDS", "3"}}));
  ASSERT_TRUE(command.ok()) << command.error();
  const auto& startup = command.value().startup;
  EXPECT_EQ(startup.port, 47400);
  EXPECT_EQ(startup.settings.sign_in_failure_limit, 1000);
  EXPECT_TRUE(startup.settings.confirm_email);
  EXPECT_EQ(startup.settings.password_cost, PasswordCost::lowest);
  // The variable is a plain number of seconds, so "3" replaces the default of 10 s.
  EXPECT_EQ(startup.settings.refresh_reuse_grace, std::chrono::seconds(3));
  EXPECT_FALSE(read_accounts_command({"--port", "70000"}, environment_of({})).ok());
  EXPECT_FALSE(read_accounts_command({"--password-cost", "none"}, environment_of({})).ok());
}

TEST(AccountsOptions, TlsFilesGoTogetherAndTrustedProxiesRepeat) {
  const EnvLookup environment =
      environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')}});
  auto command = read_accounts_command(
      {"--public-key", kPublicKey, "--tls-certificate", "chain.pem", "--tls-key", "key.pem",
       "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "192.0.2.7"},
      environment);
  ASSERT_TRUE(command.ok()) << command.error();
  const auto& startup = command.value().startup;
  ASSERT_TRUE(startup.tls.has_value());
  EXPECT_EQ(startup.tls->certificate, "chain.pem");
  EXPECT_EQ(startup.tls->key, "key.pem");
  EXPECT_TRUE(startup.trusted_proxies.trusts(boost::asio::ip::make_address("10.1.1.1")));
  EXPECT_TRUE(startup.trusted_proxies.trusts(boost::asio::ip::make_address("192.0.2.7")));

  // The public key and the secret are both present, so the key file without its certificate is
  // what causes the refusal.
  EXPECT_FALSE(
      read_accounts_command({"--public-key", kPublicKey, "--tls-key", "key.pem"}, environment)
          .ok());
  EXPECT_FALSE(read_accounts_command({"--public-key", kPublicKey, "--trusted-proxy", "everyone"},
                                     environment)
                   .ok());
}

class StartupTest : public ::testing::Test {
 protected:
  // Each call builds a new value, so a test can spoil one field and still start from good settings
  // later. The service and the migrations get separate database URLs.
  AccountsStartup startup() {
    AccountsStartup startup;
    startup.settings = test_settings(clock_);
    startup.database_url = database_.service_url();
    startup.migration_url = database_.owner_url();
    // The system picks a free port; a test reads the real one from the server's port().
    startup.port = 0;
    return startup;
  }

  ManualClock clock_;
  TestDatabase database_;
};

// The fixture's database already has the migrations recorded, which is why edited text counts as a
// change and not as new work.
TEST_F(StartupTest, AChangedMigrationOrAShortSecretStopsTheStart) {
  std::vector<Migration> changed = compiled_migrations();
  // Edits a local copy of the list. Index 1 needs at least two compiled migrations.
  changed[1].sql = "-- edited after it was applied\n";
  auto refused = AccountsServer::start(startup(), changed);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("changed after it was applied"), std::string::npos);

  // The server checks the length again itself: these settings did not pass through
  // read_accounts_command.
  auto short_secret = startup();
  short_secret.settings.secret = std::string(31, 's');
  EXPECT_FALSE(AccountsServer::start(short_secret).ok());

  // Same database, unspoiled settings: this shows that the refusals came from the altered values
  // and left nothing behind that blocks a start.
  EXPECT_TRUE(AccountsServer::start(startup()).ok()) << "the unchanged list starts";
}

// Dropping the schemas together with the table of applied migrations makes the database look new.
// Without the last drop the runner would still find its records and skip the work.
TEST_F(StartupTest, AnEmptyDatabaseGetsEveryMigrationOnce) {
  auto owner = database_.owner();
  ASSERT_TRUE(owner
                  ->run_script("drop schema app cascade; drop schema auth cascade; "
                               "drop table koravent_migrations")
                  .ok());
  auto applied = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(applied.ok()) << applied.error();
  // The value is the number of migrations applied in this run: the whole list first, then 0 when
  // all are recorded.
  EXPECT_EQ(applied.value(), static_cast<int>(compiled_migrations().size()));
  auto again = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), 0);
}

TEST_F(StartupTest, ADatabaseThatGoesAwayGives503AndTheServiceRecovers) {
  auto server = AccountsServer::start(startup());
  ASSERT_TRUE(server.ok()) << server.error();
  const auto port = server.value()->port();
  auto sign_in = [&] {
    return send(port, verb::post, "/auth/v1/token?grant_type=password",
                R"({"email":"nobody@example.org","password":"correct horse"})",
                {{"apikey", kPublicKey}});
  };
  // 400 is the answer for an unknown account while the database can be asked. It serves as the
  // baseline that tells a refused sign-in from an outage.
  EXPECT_EQ(sign_in().status, 400u);

  // Connects to the database "postgres", not the one under test, so this session survives the
  // shutdown below and can undo it.
  auto admin =
      TestDatabase::connect("host=" + database_.folder() + " user=postgres dbname=postgres");
  const SqlParams name{database_.name()};
  // New connections are forbidden before the old ones are ended; in the other order the service
  // could reconnect in between. PostgreSQL takes no parameters in ALTER DATABASE, so the name is
  // joined into the text.
  ASSERT_TRUE(
      admin->run_script("alter database " + database_.name() + " allow_connections false").ok());
  // Forbidding connections leaves open sessions running, so those of the service have to be ended
  // too.
  ASSERT_TRUE(
      admin->run("select pg_terminate_backend(pid) from pg_stat_activity where datname = $1", name)
          .ok());
  auto down = sign_in();
  EXPECT_EQ(down.status, 503u) << down.body;
  EXPECT_FALSE(text_of(down.json(), "msg").empty());

  ASSERT_TRUE(
      admin->run_script("alter database " + database_.name() + " allow_connections true").ok());
  // The server was not restarted, and its earlier sessions are gone, so this answer needs a new
  // connection.
  EXPECT_EQ(sign_in().status, 400u) << "answers again once the database is back";
}

}  // namespace
}  // namespace koravent::accounts::testing
