// koravent-relay: the cloud relay (rooms, their sockets, team invitations). Flags:
// `koravent-relay --help`, relay_options.cpp and the README.
#include <sodium.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <exception>
#include <iostream>
#include <thread>

#include "base/clock.h"
#include "server/failure_hook.h"
#include "services/relay/account_service_client.h"
#include "services/relay/invitation_route.h"
#include "services/relay/organisation_check.h"
#include "services/relay/relay_options.h"
#include "services/relay/relay_server.h"
#include "services/relay/session_check.h"

namespace {

using namespace koravent;

// One line per failure that escaped a handler; never a token or a message's content.
void log_failure() noexcept {
  try {
    throw;
  } catch (const std::exception& failure) {
    std::cerr << "koravent-relay: a request handler failed: " << failure.what() << '\n';
  } catch (...) {
    std::cerr << "koravent-relay: a request handler failed\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (services::asks_for_help(arguments)) {
    std::cout << services::help_text(relay::relay_program());
    return 0;
  }
  if (sodium_init() < 0) {
    std::cerr << "koravent-relay: libsodium could not start\n";
    return 1;
  }
  auto options = relay::read_relay_options(arguments, process_environment());
  if (!options.ok()) {
    std::cerr << services::command_line_refusal(relay::relay_program(), options.error());
    return 2;
  }
  server::set_failure_hook(log_failure);
  // Before the line that says the relay is up: a stop right after it must find the handler.
  boost::asio::io_context signals_context;
  boost::asio::signal_set signals(signals_context, SIGINT, SIGTERM);
  signals.async_wait([](const boost::system::error_code&, int) {});

  // The account service's calls run on their own thread: a slow service holds no room traffic.
  boost::asio::io_context accounts_context;
  auto accounts_work = boost::asio::make_work_guard(accounts_context);
  auto accounts = relay::AccountServiceClient::create(accounts_context.get_executor(),
                                                      options.value().accounts_url,
                                                      options.value().accounts_public_key);
  if (!accounts.ok()) {
    std::cerr << "koravent-relay: --accounts-url: " << accounts.error() << '\n';
    return 2;
  }

  const std::string address = options.value().address;
  const std::string scheme = options.value().tls ? "https" : "http";
  relay::RelaySetup setup;
  setup.options = std::move(options.value());
  setup.check_organisation = relay::make_organisation_check(accounts.value());
  setup.invitations =
      relay::make_invitation_handler(accounts.value(), setup.options, real_system_clock());
  setup.check_session = relay::make_session_check(accounts.value(), setup.clocks.monotonic);
  setup.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 16);
  auto server = relay::RelayServer::start(std::move(setup));
  if (!server.ok()) {
    std::cerr << "koravent-relay: " << server.error() << '\n';
    return 1;
  }
  std::thread accounts_thread([&] { accounts_context.run(); });
  const bool v6 = address.find(':') != std::string::npos;
  std::cout << "listening on " << scheme << "://" << (v6 ? "[" : "") << address << (v6 ? "]" : "")
            << ":" << server.value()->port() << std::endl;

  signals_context.run();
  server.value()->stop();
  accounts_work.reset();
  accounts_context.stop();
  accounts_thread.join();
  return 0;
}
