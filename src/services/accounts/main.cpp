// koravent-accounts: the account service (sign-in, workspaces, teams, shared programmes) over
// PostgreSQL. Flags: `koravent-accounts --help`, accounts_options.cpp and the README.
#include <sodium.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <iostream>

#include "services/accounts/service/accounts_options.h"

// Reads the command line, then prints the help, applies the migrations or serves until a signal
// arrives. The exit code is 0 for help, finished migrations or an ordinary stop, 1 when something
// could not start or be applied, and 2 for a refused command line.
int main(int argc, char** argv) {
  using namespace koravent;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (services::asks_for_help(arguments)) {
    std::cout << services::help_text(accounts::accounts_program());
    return 0;
  }
  // Must come before other libsodium use, such as the hashing in apply_migrations. A negative
  // result means failure; 1 only means it was already initialised.
  if (sodium_init() < 0) {
    std::cerr << "koravent-accounts: libsodium could not start\n";
    return 1;
  }
  auto command = accounts::read_accounts_command(arguments, process_environment());
  if (!command.ok()) {
    std::cerr << services::command_line_refusal(accounts::accounts_program(), command.error());
    return 2;
  }
  // Connects with migration_url and exits without starting the server.
  if (command.value().migrate_only) {
    auto owner = accounts::PgConnection::open(command.value().startup.migration_url);
    if (!owner.ok()) {
      std::cerr << "koravent-accounts: the database could not be reached\n";
      return 1;
    }
    auto applied = accounts::apply_migrations(*owner.value(), accounts::compiled_migrations());
    if (!applied.ok()) {
      std::cerr << "koravent-accounts: " << applied.error() << '\n';
      return 1;
    }
    std::cout << "koravent-accounts: " << applied.value() << " migrations applied" << std::endl;
    return 0;
  }
  // Both are taken now because startup is moved into the server below.
  const std::string address = command.value().startup.address;
  const std::string scheme = command.value().startup.tls ? "https" : "http";
  auto server = accounts::AccountsServer::start(std::move(command.value().startup));
  if (!server.ok()) {
    std::cerr << "koravent-accounts: " << server.error() << '\n';
    return 1;
  }
  // A colon marks an IPv6 address, which needs brackets in a URL: ::1 with port 8080 prints as
  // [::1]:8080.
  const bool v6 = address.find(':') != std::string::npos;
  std::cout << "koravent-accounts listening on " << scheme << "://" << (v6 ? "[" : "") << address
            << (v6 ? "]" : "") << ":" << server.value()->port() << std::endl;

  boost::asio::io_context signals_context;
  boost::asio::signal_set signals(signals_context, SIGINT, SIGTERM);
  // The handler can be empty: once it has run, the context has no work left, so run() returns and
  // the stop follows.
  signals.async_wait([](const boost::system::error_code&, int) {});
  signals_context.run();
  server.value()->stop();
  return 0;
}
