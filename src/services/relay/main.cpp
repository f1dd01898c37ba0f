// koravent-relay: the cloud relay (rooms, their sockets, team invitations). Flags: see
// relay_options.cpp and the README.
#include <sodium.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/json/serialize.hpp>
#include <exception>
#include <iostream>
#include <thread>

#include "room/failure_hook.h"
#include "services/common/cors.h"
#include "services/relay/relay_server.h"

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

// Until the account service's client is in: rooms of a workspace cannot be checked.
void organisations_unavailable(std::string, std::string,
                               std::function<void(relay::OrganisationVerdict)> done) {
  done(relay::OrganisationVerdict::Unavailable);
}

void invitations_unavailable(services::HttpRequest request, services::Reply reply) {
  if (services::is_preflight(request)) {
    reply(services::preflight_response(request));
    return;
  }
  auto response = services::json_response(
      503, boost::json::serialize(boost::json::object{
               {"message", "Team invitations are not available on this relay yet."}}));
  services::add_cors_headers(request, response);
  reply(std::move(response));
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) {
    std::cerr << "koravent-relay: libsodium could not start\n";
    return 1;
  }
  auto options = relay::read_relay_options(std::vector<std::string>(argv + 1, argv + argc),
                                           process_environment());
  if (!options.ok()) {
    std::cerr << "koravent-relay: " << options.error() << '\n';
    return 2;
  }
  room::set_failure_hook(log_failure);
  // Before the line that says the relay is up: a stop right after it must find the handler.
  boost::asio::io_context signals_context;
  boost::asio::signal_set signals(signals_context, SIGINT, SIGTERM);
  signals.async_wait([](const boost::system::error_code&, int) {});

  const std::string address = options.value().address;
  relay::RelaySetup setup;
  setup.options = std::move(options.value());
  setup.check_organisation = organisations_unavailable;
  setup.invitations = invitations_unavailable;
  setup.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 16);
  auto server = relay::RelayServer::start(std::move(setup));
  if (!server.ok()) {
    std::cerr << "koravent-relay: " << server.error() << '\n';
    return 1;
  }
  const bool v6 = address.find(':') != std::string::npos;
  std::cout << "listening on http://" << (v6 ? "[" : "") << address << (v6 ? "]" : "") << ":"
            << server.value()->port() << std::endl;

  signals_context.run();
  server.value()->stop();
  return 0;
}
