/*
 * Turns command-line arguments and environment settings into one AccountsCommand, or into the
 * first error met. The flag names of the service, the mail settings and the listener are joined
 * first, so that a single read covers them all. The values then fill the command through
 * references into it. The public key, the secret and the mail settings come last and only when the
 * service is going to run, so a migrate-only call succeeds without them.
 */
#include "services/accounts/accounts_options.h"

#include "services/accounts/mail_options.h"
#include "services/common/secret.h"
#include "services/common/service_listener.h"
#include "services/common/service_options.h"

namespace koravent::accounts {

namespace {

const std::vector<std::string> kFlags{"address",
                                      "port",
                                      "database-url",
                                      "migration-database-url",
                                      "issuer",
                                      "public-key",
                                      "password-cost",
                                      "secret-file",
                                      "sign-in-failure-limit",
                                      "sign-up-limit",
                                      "recovery-limit",
                                      "recovery-address-limit",
                                      "refresh-reuse-grace-seconds",
                                      "confirm-email",
                                      "test-mode",
                                      "migrate-only"};

constexpr const char* kDefaultDatabase = "dbname=koravent user=koravent_service";

}  // namespace

Result<AccountsCommand> read_accounts_command(const std::vector<std::string>& arguments,
                                              const EnvLookup& environment) {
  std::vector<std::string> flags = kFlags;
  flags.insert(flags.end(), mail_flag_names().begin(), mail_flag_names().end());
  flags.insert(flags.end(), services::kListenerFlags.begin(), services::kListenerFlags.end());
  std::vector<std::string> repeatable = services::kRepeatableListenerFlags;
  // Allows redirect-url to be given several times, next to the listener's own repeatable flags.
  repeatable.push_back("redirect-url");
  auto read = services::ServiceOptions::read(arguments, flags, "KORAVENT_ACCOUNTS_", environment,
                                             repeatable);
  if (!read.ok()) return fail(read.error());
  const auto& options = read.value();
  AccountsCommand command;
  // Both names refer to parts of command, so whatever is set through them is in the value returned
  // at the end.
  auto& startup = command.startup;
  auto& settings = startup.settings;
  command.migrate_only = options.flag("migrate-only");
  startup.address = options.text("address").value_or("127.0.0.1");
  startup.database_url = options.text("database-url").value_or(kDefaultDatabase);
  // Read after database_url because it falls back to it: with no separate migration address,
  // migrations use the service's own connection.
  startup.migration_url = options.text("migration-database-url").value_or(startup.database_url);
  // Without the flag, the issuer keeps the value the settings were constructed with.
  settings.issuer = options.text("issuer").value_or(settings.issuer);
  settings.public_key = options.text("public-key").value_or("");
  settings.confirm_email = options.flag("confirm-email");
  settings.test_mode = options.flag("test-mode");

  // An unknown name stops the start with a message, so a misspelt cost does not quietly become the
  // default.
  auto cost = password_cost_named(options.text("password-cost").value_or("interactive"));
  if (!cost) return fail("--password-cost takes lowest, interactive or moderate");
  settings.password_cost = *cost;

  struct Number {
    const char* name;
    long long fallback, least, most;
  };
  // Each row holds a name, a default and the least and greatest value. The order matters, since
  // the results are read back by position below: a row inserted in the middle would shift every
  // later setting, so add new ones at the end. Port 0 is in range and lets the system pick a free
  // port.
  const Number numbers[] = {{"port", 47321, 0, 65535},
                            {"sign-in-failure-limit", 10, 1, 1000000},
                            {"sign-up-limit", 10, 1, 1000000},
                            {"recovery-limit", 1, 1, 1000000},
                            {"recovery-address-limit", 10, 1, 1000000},
                            {"refresh-reuse-grace-seconds", 10, 0, 3600}};
  long long values[std::size(numbers)];
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    auto value =
        options.number(numbers[i].name, numbers[i].fallback, numbers[i].least, numbers[i].most);
    if (!value.ok()) return fail(value.error());
    values[i] = value.value();
  }
  // These narrowing casts rely on the bounds in the table: 65535 still fits an unsigned short and
  // 1000000 an int. Raising a bound means checking the type here too.
  startup.port = static_cast<unsigned short>(values[0]);
  settings.sign_in_failure_limit = static_cast<int>(values[1]);
  settings.sign_up_limit = static_cast<int>(values[2]);
  settings.recovery_limit = static_cast<int>(values[3]);
  settings.recovery_address_limit = static_cast<int>(values[4]);
  settings.refresh_reuse_grace = std::chrono::seconds(values[5]);

  auto listener = services::read_listener_options(options);
  if (!listener.ok()) return fail(listener.error());
  startup.tls = std::move(listener.value().tls);
  startup.trusted_proxies = std::move(listener.value().trusted_proxies);

  if (!command.migrate_only) {
    if (settings.public_key.empty()) return fail("--public-key is required");
    // kFlags offers a file path for the secret but no flag for its text, which would show in the
    // process list.
    auto secret = services::load_secret(environment("KORAVENT_ACCOUNTS_JWT_SECRET"),
                                        options.text("secret-file"));
    if (!secret.ok()) return fail(secret.error());
    settings.secret = std::move(secret.value());
    // Called last, when startup already holds the address, the port and the listener's settings.
    auto mail = read_mail_options(options, environment, startup);
    if (!mail.ok()) return fail(mail.error());
  }
  return command;
}

}  // namespace koravent::accounts
