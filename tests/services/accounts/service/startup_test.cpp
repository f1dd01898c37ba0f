// Start-up refusals and the database going away.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/service/accounts_options.h"
#include "services/service_help_checks.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;

// Builds a lookup over a fixed map, so that the tests neither read nor change the real process
// environment. A name that is absent gives nullopt, which differs from a name set to an empty
// value.
EnvLookup environment_of(std::map<std::string, std::string> values) {
  // The map is captured by value because the lookup outlives the argument it was built from.
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(AccountsOptions, TheSecretComesOnlyFromTheEnvironmentOrAFileAndIsLongEnough) {
  // These flags are complete except for the secret, so the secret alone decides the next three
  // results: none and 31 characters are refused, 32 are accepted.
  const std::vector<std::string> flags{"--public-key", kPublicKey,          "--port", "0",
                                       "--mail-dir",   "/tmp/koravent-mail"};
  EXPECT_FALSE(read_accounts_command(flags, environment_of({})).ok());
  EXPECT_FALSE(read_accounts_command(
                   flags, environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(31, 's')}}))
                   .ok());
  auto good = read_accounts_command(
      flags, environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')}}));
  ASSERT_TRUE(good.ok()) << good.error();
  // Port 0 was given by flag and must be kept as it is, not replaced by the default port.
  EXPECT_EQ(good.value().startup.port, 0);
  EXPECT_EQ(good.value().startup.address, "127.0.0.1");
  // From here on the values are defaults, since neither a flag nor the environment names them. A
  // changed default must be changed here too.
  EXPECT_EQ(good.value().startup.settings.sign_in_failure_limit, 10);
  EXPECT_EQ(good.value().startup.settings.refresh_reuse_grace, std::chrono::seconds(10));
  EXPECT_FALSE(good.value().startup.settings.confirm_email);
  EXPECT_FALSE(good.value().startup.settings.test_mode) << "sessions wait for the proof";
  // Leaving out --confirm-email is not enough to hand out tokens early while test mode is off.
  EXPECT_FALSE(good.value().startup.settings.tokens_before_confirmation());
  EXPECT_EQ(good.value().startup.settings.recovery_address_limit, 10);
  // Not as a flag: a secret on a command line is visible to every user of the machine.
  EXPECT_FALSE(
      read_accounts_command({"--public-key", kPublicKey, "--jwt-secret", std::string(40, 's')},
                            environment_of({}))
          .ok());
}

TEST(AccountsOptions, ListensOnLoopbackAtItsOwnPortUnlessTold) {
  const auto secret = environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')}});
  // Neither an address nor a port is given, so both must come from the defaults.
  const std::vector<std::string> needed{"--public-key", kPublicKey, "--mail-dir", "/tmp/m"};
  auto by_default = read_accounts_command(needed, secret);
  ASSERT_TRUE(by_default.ok()) << by_default.error();
  EXPECT_EQ(by_default.value().startup.address, "127.0.0.1");
  EXPECT_EQ(by_default.value().startup.port, 47321);
  auto told = needed;
  told.insert(told.end(), {"--address", "::1", "--port", "8443"});
  auto given = read_accounts_command(told, secret);
  ASSERT_TRUE(given.ok()) << given.error();
  EXPECT_EQ(given.value().startup.address, "::1");
  EXPECT_EQ(given.value().startup.port, 8443);
}

TEST(AccountsOptions, FlagsAndTheirEnvironmentNames) {
  // Covers the ways to give a setting: "--flag=value", "--flag value", a bare switch and the
  // environment. The environment name is the flag in capitals with underscores after
  // KORAVENT_ACCOUNTS_, so --port becomes KORAVENT_ACCOUNTS_PORT.
  auto command = read_accounts_command(
      {"--public-key", kPublicKey, "--sign-in-failure-limit=1000", "--confirm-email",
       "--password-cost", "lowest", "--mail-dir", "/tmp/koravent-mail"},
      environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')},
                      {"KORAVENT_ACCOUNTS_PORT", "47400"},
                      {"KORAVENT_ACCOUNTS_REFRESH_REUSE_GRACE_SECONDS", "3"},
                      {"KORAVENT_ACCOUNTS_RECOVERY_ADDRESS_LIMIT", "7"},
                      {"KORAVENT_ACCOUNTS_TEST_MODE", "1"}}));
  ASSERT_TRUE(command.ok()) << command.error();
  const auto& startup = command.value().startup;
  EXPECT_EQ(startup.port, 47400);
  EXPECT_TRUE(startup.settings.test_mode);
  // Test mode and --confirm-email are both on here, and confirmation wins: no tokens before it.
  EXPECT_FALSE(startup.settings.tokens_before_confirmation()) << "--confirm-email holds";
  EXPECT_EQ(startup.settings.recovery_address_limit, 7);
  EXPECT_EQ(startup.settings.sign_in_failure_limit, 1000);
  EXPECT_TRUE(startup.settings.confirm_email);
  EXPECT_EQ(startup.settings.password_cost, PasswordCost::lowest);
  EXPECT_EQ(startup.settings.refresh_reuse_grace, std::chrono::seconds(3));
  EXPECT_FALSE(read_accounts_command({"--port", "70000"}, environment_of({})).ok());
  EXPECT_FALSE(read_accounts_command({"--password-cost", "none"}, environment_of({})).ok());
}

TEST(AccountsOptions, MailNeedsExactlyOneTransportAndTheSmtpPasswordNeverComesFromAFlag) {
  const std::map<std::string, std::string> secret{
      {"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')}};
  const std::vector<std::string> base{"--public-key", kPublicKey};
  // Runs the command with the required key and secret already in place, so a case lists only what
  // it is about. Flags and environment are fresh copies for each call, so cases do not affect one
  // another. insert leaves existing keys alone, so a secret passed in env would win over the
  // shared one.
  auto with = [&](std::vector<std::string> extra, std::map<std::string, std::string> env = {}) {
    std::vector<std::string> flags = base;
    flags.insert(flags.end(), extra.begin(), extra.end());
    env.insert(secret.begin(), secret.end());
    return read_accounts_command(flags, environment_of(env));
  };
  auto none = with({});
  ASSERT_FALSE(none.ok());
  // The message is checked so that a refusal for another reason, such as a missing key, does not
  // pass.
  EXPECT_NE(none.error().find("Choose one way to send mail"), std::string::npos);
  // Two transports at once are refused, just as none is.
  EXPECT_FALSE(with({"--mail-dir", "/tmp/m", "--smtp-url", "smtp://127.0.0.1:2525"}).ok());
  EXPECT_FALSE(with({"--smtp-url", "smtp://127.0.0.1:2525", "--smtp-password", "x"}).ok());
  // A user name without a password in the environment is refused; the accepted command below adds
  // KORAVENT_ACCOUNTS_SMTP_PASSWORD.
  EXPECT_FALSE(with({"--smtp-url", "smtp://127.0.0.1:2525", "--smtp-user", "u"}).ok());
  // Migrating alone needs no public key, no secret and no way to send mail.
  EXPECT_TRUE(read_accounts_command({"--migrate-only"}, environment_of({})).ok());

  auto smtp =
      with({"--smtp-url", "smtps://mail.example:465", "--smtp-user", "u", "--mail-from",
            "Koravent <team@koravent.example>", "--public-url", "https://accounts.example/",
            "--redirect-url", "https://a.example/reset", "--redirect-url=https://b.example/reset"},
           {{"KORAVENT_ACCOUNTS_SMTP_PASSWORD", "pw"}});
  ASSERT_TRUE(smtp.ok()) << smtp.error();
  const auto& startup = smtp.value().startup;
  // Stops the test here if either part is absent, because the next lines reach through both.
  ASSERT_TRUE(startup.mail && startup.mail->smtp);
  EXPECT_EQ(startup.mail->smtp->password, "pw");
  EXPECT_EQ(startup.mail->from, "Koravent <team@koravent.example>");
  // The trailing slash of the given URL is dropped, so a path that begins with a slash can be
  // appended without doubling it.
  EXPECT_EQ(startup.settings.public_url, "https://accounts.example");
  // A repeated --redirect-url adds to the list in the order given, whichever way its value is
  // written.
  EXPECT_EQ(startup.settings.redirect_urls,
            (std::vector<std::string>{"https://a.example/reset", "https://b.example/reset"}));
  // A redirect URL with a fragment is refused, and so is one with a javascript: scheme.
  EXPECT_FALSE(with({"--mail-dir", "/tmp/m", "--redirect-url", "https://a.example/#x"}).ok());
  EXPECT_FALSE(with({"--mail-dir", "/tmp/m", "--redirect-url", "javascript:alert(1)"}).ok());
  EXPECT_FALSE(with({"--mail-dir", "/tmp/m", "--address", "0.0.0.0"}).ok());
  EXPECT_TRUE(with({"--mail-dir", "/tmp/m", "--address", "0.0.0.0", "--public-url",
                    "https://accounts.example"})
                  .ok());
}

TEST(AccountsOptions, TheHelpListsEveryFlagTheServiceReadsOnALineOfItsOwn) {
  koravent::testing::expect_help_lists_what_is_read<AccountsCommand>(
      accounts_program(), [](const std::vector<std::string>& flags) {
        // The environment is empty, so what is read can come only from the flags the check passes
        // in.
        return read_accounts_command(flags, environment_of({}));
      });
}

TEST(AccountsOptions, TheProgramPrintsItsHelpOrNamesTheMissingFlag) {
  koravent::testing::expect_the_program_answers(accounts_program(), "public-key");
}

TEST(ServiceHelp, ARefusalSaysWhyThenWhereTheFlagsAreListed) {
  // The two forms differ in how the reason ends. A reason without a full stop is continued with ";
  // see", while a whole sentence is followed by a new one, "See … --help."
  const struct {
    const char* reason;
    const char* line;
  } cases[] = {
      {"--public-key is required",
       "koravent-accounts: --public-key is required; see koravent-accounts --help\n"},
      {"The secret file could not be read.",
       "koravent-accounts: The secret file could not be read. See koravent-accounts --help.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(services::command_line_refusal(accounts_program(), c.reason), c.line);
  }
  // Help is asked for by a whole argument, --help or -h, at any position. "--public-key=--help"
  // only carries it as a value and "--helpful" only begins with it, so neither counts.
  const std::pair<std::vector<std::string>, bool> asked[] = {
      {{"--help"}, true},
      {{"--port", "1", "-h"}, true},
      {{"--public-key=--help"}, false},
      {{"--helpful"}, false},
  };
  for (const auto& [flags, help] : asked) EXPECT_EQ(services::asks_for_help(flags), help);
}

TEST(MailTransports, AnSmtpUrlMustNameAServerWithoutCredentials) {
  // In turn: a scheme that is not SMTP, no host, and a name with a password inside the URL.
  for (const char* url : {"http://mail.example", "smtp://", "smtp://u:p@mail.example"}) {
    SCOPED_TRACE(url);
    MailSettings settings;
    settings.smtp = SmtpSettings{url, "", ""};
    EXPECT_FALSE(make_mail_transport(settings).ok());
  }
  MailSettings settings;
  settings.smtp = SmtpSettings{"smtp://mail.example:587", "", ""};
  // Names under .example never resolve, so success here means that making a transport does not
  // contact the server.
  EXPECT_TRUE(make_mail_transport(settings).ok());
}

TEST(MailTransports, PlainSmtpBeyondLoopbackMustUseStartTls) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"smtp://127.0.0.1:2525", false},  {"smtp://localhost:25", false},
      {"smtp://[::1]:25", false},        {"smtp://mail.example:587", true},
      {"smtp://10.0.0.2:25", true},      {"smtps://127.0.0.1:465", true},
      {"smtps://mail.example:465", true}};
  for (const auto& [url, tls] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(smtp_requires_tls(url), tls);
  }
}

TEST(AccountsOptions, TlsFilesGoTogetherAndTrustedProxiesRepeat) {
  const EnvLookup environment =
      environment_of({{"KORAVENT_ACCOUNTS_JWT_SECRET", std::string(32, 's')}});
  auto command = read_accounts_command(
      {"--public-key", kPublicKey, "--mail-dir", "/tmp/m", "--tls-certificate", "chain.pem",
       "--tls-key", "key.pem", "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "192.0.2.7"},
      environment);
  ASSERT_TRUE(command.ok()) << command.error();
  const auto& startup = command.value().startup;
  ASSERT_TRUE(startup.tls.has_value());
  EXPECT_EQ(startup.tls->certificate, "chain.pem");
  EXPECT_EQ(startup.tls->key, "key.pem");
  EXPECT_TRUE(startup.trusted_proxies.trusts(boost::asio::ip::make_address("10.1.1.1")));
  EXPECT_TRUE(startup.trusted_proxies.trusts(boost::asio::ip::make_address("192.0.2.7")));

  // A key without its certificate is refused; the other required flags are present, so nothing
  // else is missing.
  EXPECT_FALSE(
      read_accounts_command(
          {"--public-key", kPublicKey, "--mail-dir", "/tmp/m", "--tls-key", "key.pem"}, environment)
          .ok());
  // A proxy must be an address or a network, so a word is refused when the command is read, not at
  // the first request.
  EXPECT_FALSE(read_accounts_command({"--public-key", kPublicKey, "--mail-dir", "/tmp/m",
                                      "--trusted-proxy", "everyone"},
                                     environment)
                   .ok());
}

// Gives each test its own database and clock. A server started in a test body is a local there, so
// it ends before these members do.
class StartupTest : public ::testing::Test {
 protected:
  AccountsStartup startup() {
    AccountsStartup startup;
    startup.settings = test_settings(clock_);
    startup.database_url = database_.service_url();
    startup.migration_url = database_.owner_url();
    // Port 0 lets the system choose a free port; a test asks the running server for the real one.
    startup.port = 0;
    return startup;
  }

  ManualClock clock_;
  TestDatabase database_;
};

TEST_F(StartupTest, AChangedMigrationOrAShortSecretStopsTheStart) {
  // The test database already has its migrations applied, so an edited text meets a record of the
  // old one. The new text is only an SQL comment, which would run without error, so the refusal
  // comes from the comparison.
  std::vector<Migration> changed = compiled_migrations();
  changed[1].sql = "-- edited after it was applied\n";
  auto refused = AccountsServer::start(startup(), changed);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("changed after it was applied"), std::string::npos);

  // The server checks the length of the secret itself, since settings built in code do not pass
  // through the command line.
  auto short_secret = startup();
  short_secret.settings.secret = std::string(31, 's');
  EXPECT_FALSE(AccountsServer::start(short_secret).ok());

  // The server lives only until this statement ends. Its start also shows that the refused
  // attempts left the database usable.
  EXPECT_TRUE(AccountsServer::start(startup()).ok()) << "the unchanged list starts";
}

TEST_F(StartupTest, AnEmptyDatabaseGetsEveryMigrationOnce) {
  auto owner = database_.owner();
  // The record table must go together with the schemas, or the migrations would still count as
  // applied and their tables would stay missing.
  ASSERT_TRUE(owner
                  ->run_script("drop schema app cascade; drop schema auth cascade; "
                               "drop table koravent_migrations")
                  .ok());
  auto applied = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(applied.ok()) << applied.error();
  // The result is the number of migrations applied by this call: all of them the first time, 0 the
  // second.
  EXPECT_EQ(applied.value(), static_cast<int>(compiled_migrations().size()));
  auto again = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), 0);
}

TEST_F(StartupTest, ADatabaseThatGoesAwayGives503AndTheServiceRecovers) {
  auto server = AccountsServer::start(startup());
  ASSERT_TRUE(server.ok()) << server.error();
  const auto port = server.value()->port();
  // No such user exists, so 400 is the normal answer while the database can be reached. Any change
  // of status below comes from the database, not from the request.
  auto sign_in = [&] {
    return send(port, verb::post, "/auth/v1/token?grant_type=password",
                R"({"email":"nobody@example.org","password":"correct horse"})",
                {{"apikey", kPublicKey}});
  };
  EXPECT_EQ(sign_in().status, 400u);

  // Connects to the "postgres" database, because a session inside the test database would be cut
  // off with the rest. A folder given as host makes libpq use the Unix socket in it.
  auto admin =
      TestDatabase::connect("host=" + database_.folder() + " user=postgres dbname=postgres");
  const SqlParams name{database_.name()};
  // New connections are barred before the open ones are ended; the other way round, the service
  // could reconnect in between. "alter database" takes no bound parameters, so the name is joined
  // to the text.
  ASSERT_TRUE(
      admin->run_script("alter database " + database_.name() + " allow_connections false").ok());
  ASSERT_TRUE(
      admin->run("select pg_terminate_backend(pid) from pg_stat_activity where datname = $1", name)
          .ok());
  auto down = sign_in();
  EXPECT_EQ(down.status, 503u) << down.body;
  // The failure must still be a JSON answer with a message for the caller.
  EXPECT_FALSE(text_of(down.json(), "msg").empty());

  ASSERT_TRUE(
      admin->run_script("alter database " + database_.name() + " allow_connections true").ok());
  // The same server object answers on the same port, so the recovery needs no restart.
  EXPECT_EQ(sign_in().status, 400u) << "answers again once the database is back";
}

}  // namespace
}  // namespace koravent::accounts::testing
