/*
 * Declares the account service's flags and turns the command line and environment into an
 * AccountsCommand. The flag table drives both parsing and help; read_accounts_command then
 * converts and checks the parsed values and returns at the first one it cannot use. The signing
 * secret takes its own path past the flag parser, and with --migrate-only neither it, the public
 * key nor the mail options are demanded.
 */
#include "services/accounts/service/accounts_options.h"

#include "services/accounts/mail/mail_options.h"
#include "services/service_common/listener_options.h"
#include "services/service_common/secret.h"
#include "services/service_common/service_options.h"

namespace koravent::accounts {

namespace {

using Use = services::Flag::Use;

const std::vector<services::Flag> kListenerFlags = services::listener_flags("47321");

// read_accounts_command asks for these flags by the same strings, so a renamed flag must change in
// both places. The numeric defaults repeat those in AccountsSettings, which apply when settings
// are built without a command line; keep the two in step.
const std::vector<services::Flag> kFlags{
    {"database-url", "CONNINFO", "dbname=koravent user=koravent_service",
     "PostgreSQL connection of the requests, as a role that owns nothing"},
    {"migration-database-url", "CONNINFO", "",
     "connection that applies the migrations at start, as the schema's owner; without it "
     "--database-url"},
    {"public-key", "KEY", "", "key every request carries as apikey; --migrate-only needs none",
     Use::required},
    {"secret-file", "FILE", "",
     "file holding the signing secret, at least 32 bytes; else KORAVENT_ACCOUNTS_JWT_SECRET"},
    {"issuer", "TEXT", "koravent-accounts", "iss of the tokens it signs"},
    {"password-cost", "COST", "interactive",
     "work of a password hash: lowest (tests only), interactive or moderate"},
    {"sign-in-failure-limit", "N", "10",
     "wrong passwords per 5 minutes, per client and per e-mail and client"},
    {"sign-up-limit", "N", "10", "sign-ups per hour per client address"},
    {"recovery-limit", "N", "1", "password-reset mails per minute per e-mail"},
    {"recovery-address-limit", "N", "10", "password-reset requests per hour per client address"},
    {"refresh-reuse-grace-seconds", "N", "10",
     "seconds a used refresh token still refreshes; reused later, it ends its session"},
    {"test-mode", "", "",
     "for the test suites only: sign-ups are signed in before their address is confirmed"},
    {"confirm-email", "", "",
     "in test mode, sign-ups wait for the mailed link all the same (outside it they always do)"},
    {"migrate-only", "", "", "apply the migrations and exit"}};

}  // namespace

const services::ServiceProgram& accounts_program() {
  static const services::ServiceProgram program{
      "koravent-accounts",
      "The account service: sign-in, workspaces, teams and shared programmes, over PostgreSQL.",
      "KORAVENT_ACCOUNTS_", services::joined_flags({kListenerFlags, kFlags, mail_flags()})};
  return program;
}

// Settings without a flag here, such as audience and statement_timeout, are not touched and keep
// the defaults of AccountsSettings.
Result<AccountsCommand> read_accounts_command(const std::vector<std::string>& arguments,
                                              const EnvLookup& environment) {
  auto read = services::read_command_line(accounts_program(), arguments, environment);
  if (!read.ok()) return fail(read.error());
  const auto& options = read.value();
  AccountsCommand command;
  auto& startup = command.startup;
  auto& settings = startup.settings;
  command.migrate_only = options.flag("migrate-only");
  startup.database_url = options.value("database-url");
  // Without a connection of its own, the migration step uses the one for requests, and that role
  // must then be allowed to change the schema.
  startup.migration_url = options.text("migration-database-url").value_or(startup.database_url);
  settings.issuer = options.value("issuer");
  // A missing key becomes an empty string instead of an error, because --migrate-only runs without
  // one; the check for emptiness follows further down.
  settings.public_key = options.text("public-key").value_or("");
  settings.confirm_email = options.flag("confirm-email");
  settings.test_mode = options.flag("test-mode");

  auto cost = password_cost_named(options.value("password-cost"));
  if (!cost) return fail("--password-cost takes lowest, interactive or moderate");
  settings.password_cost = *cost;

  struct Number {
    const char* name;
    long long least, most;
  };
  // The order here is the order in which values[] is read back below, so a new row belongs at the
  // end or the indexes must move. Only the grace time may be 0; its upper end, 3600, is one hour.
  // The limits stop at 1000000, so the casts to int lose nothing.
  const Number numbers[] = {{"sign-in-failure-limit", 1, 1000000},
                            {"sign-up-limit", 1, 1000000},
                            {"recovery-limit", 1, 1000000},
                            {"recovery-address-limit", 1, 1000000},
                            {"refresh-reuse-grace-seconds", 0, 3600}};
  long long values[std::size(numbers)];
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    auto value = options.number(numbers[i].name, numbers[i].least, numbers[i].most);
    if (!value.ok()) return fail(value.error());
    values[i] = value.value();
  }
  settings.sign_in_failure_limit = static_cast<int>(values[0]);
  settings.sign_up_limit = static_cast<int>(values[1]);
  settings.recovery_limit = static_cast<int>(values[2]);
  settings.recovery_address_limit = static_cast<int>(values[3]);
  settings.refresh_reuse_grace = std::chrono::seconds(values[4]);

  // Read for --migrate-only as well, so a bad listener flag fails that run too.
  auto listener = services::read_listener_options(options);
  if (!listener.ok()) return fail(listener.error());
  startup.address = std::move(listener.value().address);
  startup.port = listener.value().port;
  startup.tls = std::move(listener.value().tls);
  startup.trusted_proxies = std::move(listener.value().trusted_proxies);

  // After --migrate-only the secret stays empty, and AccountsServer::start refuses such a startup.
  // The caller therefore has to look at migrate_only before it starts a server.
  if (!command.migrate_only) {
    if (settings.public_key.empty()) return fail("--public-key is required");
    auto secret = services::load_secret(environment("KORAVENT_ACCOUNTS_JWT_SECRET"),
                                        options.text("secret-file"));
    if (!secret.ok()) return fail(secret.error());
    settings.secret = std::move(secret.value());
    // Gets startup with the address, port and TLS files already filled in, so this call stays
    // after the listener options. Only its failure is looked at here.
    auto mail = read_mail_options(options, environment, startup);
    if (!mail.ok()) return fail(mail.error());
  }
  return command;
}

}  // namespace koravent::accounts
