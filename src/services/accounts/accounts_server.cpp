/*
 * Runs the account service from an I/O context for the network, a thread pool for blocking work,
 * the API and an optional mail sender. Starting goes in a fixed order: checks, migrations,
 * listening, public URL, mail, and the network threads last. A request arrives on the network
 * context, is answered by the API on the pool and goes back through its reply callback. A start
 * that fails once the server object exists is cleaned up by the destructor, which stops whatever
 * was set up.
 */
#include "services/accounts/accounts_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <iostream>

#include "services/common/request_log.h"
#include "services/common/secret.h"

namespace koravent::accounts {

namespace asio = boost::asio;

AccountsServer::AccountsServer(const AccountsStartup& startup)
    : workers_(static_cast<std::size_t>(startup.worker_threads)),
      api_(std::make_shared<AccountsApi>(startup.settings,
                                         std::make_shared<PgPool>(startup.database_url))) {}

Result<std::unique_ptr<AccountsServer>> AccountsServer::start(
    AccountsStartup startup, const std::vector<Migration>& migrations) {
  if (startup.settings.secret.size() < services::kSecretLeast) {
    return fail("The signing secret must be at least 32 bytes.");
  }
  if (startup.settings.public_key.empty()) return fail("No public key is set.");
  {
    // The block ends the migration connection before the server is built; requests use the pool
    // opened on database_url.
    auto owner = PgConnection::open(startup.migration_url);
    if (!owner.ok()) return fail("The database for migrations could not be reached.");
    auto applied = apply_migrations(*owner.value(), migrations);
    if (!applied.ok()) return fail(applied.error());
  }
  auto server = std::make_unique<AccountsServer>(startup);
  boost::system::error_code error;
  const auto address = asio::ip::make_address(startup.address, error);
  if (error) return fail("The listening address is not valid: " + startup.address);
  // The request handler shares ownership of the API but holds the pool by raw pointer. That
  // pointer stays valid because the server lives on the heap and returning its unique_ptr does not
  // move it.
  auto api = server->api_;
  auto* workers = &server->workers_;
  try {
    server->server_ = std::make_unique<services::HttpServer>(
        server->network_.get_executor(), asio::ip::tcp::endpoint(address, startup.port),
        [api, workers](services::HttpRequest request, std::string remote, services::Reply reply) {
          asio::post(*workers, [api, request = std::move(request), remote = std::move(remote),
                                reply = std::move(reply)] {
            const auto started = std::chrono::steady_clock::now();
            services::HttpResponse response;
            try {
              response = api->handle(request, remote);
            } catch (const std::exception&) {
              response = rest_refusal(500, "The account service could not complete the request.");
            }
            services::log_request(request, response.result_int(),
                                  std::chrono::steady_clock::now() - started);
            reply(std::move(response));
          });
        });
  } catch (const std::exception& failure) {
    return fail("Port " + std::to_string(startup.port) + " on " + startup.address +
                " could not be used: " + failure.what());
  }
  // Done after listening because startup port 0 leaves the real port known only to the server. An
  // IPv6 address gets brackets so its colons stay apart from the port's.
  if (server->api_->public_url().empty()) {
    const bool v6 = address.is_v6();
    server->api_->set_public_url("http://" + std::string(v6 ? "[" : "") + startup.address +
                                 (v6 ? "]" : "") + ":" + std::to_string(server->port()));
  }
  if (startup.mail) {
    auto transport = make_mail_transport(*startup.mail);
    if (!transport.ok()) return fail(transport.error());
    server->mail_sender_ = std::make_unique<MailSender>(
        *startup.mail, std::move(transport.value()), std::make_shared<PgPool>(startup.database_url),
        startup.settings.clock, server->api_->public_url());
    server->mail_sender_->start();
  }
  // Each guard keeps run() from returning while the context has no work; network_.stop() ends it
  // regardless.
  for (int i = 0; i < startup.network_threads; ++i) {
    server->threads_.emplace_back([network = &server->network_] {
      auto guard = asio::make_work_guard(*network);
      try {
        network->run();
      } catch (const std::exception& failure) {
        std::cerr << "koravent-accounts: network thread stopped: " << failure.what() << '\n';
      }
    });
  }
  return server;
}

// The joins return only because network_.stop() has already ended run(). workers_.join() then
// waits for posted requests, which still hold reply callbacks, before the HTTP server is
// destroyed.
void AccountsServer::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (mail_sender_) mail_sender_->stop();
  if (server_) server_->stop();
  network_.stop();
  for (auto& thread : threads_) thread.join();
  workers_.join();
  server_.reset();
}

AccountsServer::~AccountsServer() {
  stop();
}

}  // namespace koravent::accounts
