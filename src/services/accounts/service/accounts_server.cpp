/*
 * Brings the account service up, hands accepted sockets to HTTP connections and takes it all down
 * again. start() does everything that can fail before the network threads run, so no request meets
 * a half-built server. Connections share one AccountsRequests, which carries the API, the worker
 * pool's executor and the body budget. stop() undoes this in a fixed order, and the destructor
 * calls it.
 */
#include "services/accounts/service/accounts_server.h"

#include <boost/asio/strand.hpp>

#include "server/service_listener.h"
#include "services/service_common/secret.h"

namespace koravent::accounts {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

// How long stop() lets the closing connections finish before it stops the threads.
constexpr std::chrono::seconds kStopGrace{2};

}  // namespace

// Members are built in the order the header declares them: workers_ and api_ must exist before
// requests_ takes them. A thread count of 0 or less becomes 1. The work guard keeps network_
// running while no connection is open. Nothing is checked here; start() does that first.
AccountsServer::AccountsServer(const AccountsStartup& startup)
    : workers_(static_cast<std::size_t>(std::max(1, startup.worker_threads))),
      work_(net::make_work_guard(network_)),
      api_(std::make_shared<AccountsApi>(startup.settings,
                                         std::make_shared<PgPool>(startup.database_url))),
      requests_(std::make_shared<const AccountsRequests>(
          AccountsRequests{api_, workers_.get_executor(), startup.trusted_proxies,
                           std::make_shared<BodyBudget>(startup.body_budget)})),
      connections_(std::make_shared<server::ConnectionRegistry>(startup.connection_limits)),
      first_byte_deadline_(startup.connection_limits.first_byte_deadline) {}

Result<std::unique_ptr<AccountsServer>> AccountsServer::start(
    AccountsStartup startup, const std::vector<Migration>& migrations) {
  if (startup.settings.secret.size() < services::kSecretLeast) {
    return fail("The signing secret must be at least 32 bytes.");
  }
  if (startup.settings.public_key.empty()) return fail("No public key is set.");
  std::optional<net::ssl::context> tls;
  if (startup.tls) {
    auto loaded = server::make_tls_server_context(*startup.tls);
    if (!loaded.ok()) return fail(loaded.error());
    tls.emplace(std::move(loaded.value()));
  }
  {
    // This block ends the owner's connection before the server is made; requests use database_url
    // instead.
    auto owner = PgConnection::open(startup.migration_url);
    if (!owner.ok()) return fail("The database for migrations could not be reached.");
    auto applied = apply_migrations(*owner.value(), migrations);
    if (!applied.ok()) return fail(applied.error());
  }
  // From here on a failed return destroys the server and so runs stop(), which is why stop() tests
  // mail_sender_ and accept_loop_ before using them.
  auto server = std::make_unique<AccountsServer>(startup);
  server->tls_ = std::move(tls);
  auto opened = server::open_service_listener(net::make_strand(server->network_), startup.address,
                                              startup.port);
  if (!opened.ok()) return fail(opened.error());
  auto listener = std::move(opened.value());
  boost::system::error_code error;
  // Asked of the socket, since a configured port of 0 lets the system choose one.
  server->port_ = listener.local_endpoint(error).port();
  if (error) return fail("cannot read the listening port: " + error.message());
  if (server->api_->public_url().empty()) {
    const bool v6 = listener.local_endpoint().address().is_v6();
    server->api_->set_public_url(std::string(server->tls_ ? "https" : "http") + "://" +
                                 (v6 ? "[" : "") + startup.address + (v6 ? "]" : "") + ":" +
                                 std::to_string(server->port_));
  }
  if (startup.mail) {
    auto transport = make_mail_transport(*startup.mail);
    if (!transport.ok()) return fail(transport.error());
    server->mail_sender_ = std::make_unique<MailSender>(
        *startup.mail, std::move(transport.value()), std::make_shared<PgPool>(startup.database_url),
        startup.settings.clock, server->api_->public_url());
    server->mail_sender_->start();
  }

  // A plain pointer is enough: the server stays at the same heap address when the unique_ptr is
  // returned, and stop() closes the loop before the members go.
  auto* self = server.get();
  server->accept_loop_ =
      server::AcceptLoop::start(server->network_.get_executor(), std::move(listener),
                                [self](tcp::socket socket) { self->serve(std::move(socket)); });
  server->threads_.start(server->network_,
                         static_cast<std::size_t>(std::max(1, startup.network_threads)));
  return server;
}

// The lambda is generic because the stream's type depends on whether TLS is used; each type gets
// its own connection class over the same shared state.
void AccountsServer::serve(tcp::socket socket) {
  server::serve_accepted(std::move(socket), *connections_, requests_->trusted_proxies,
                         tls_ ? &*tls_ : nullptr, [this](auto stream, const auto& peer) {
                           return std::make_shared<BasicAccountsHttpConnection<decltype(stream)>>(
                               std::move(stream), requests_, connections_, first_byte_deadline_,
                               peer);
                         });
}

void AccountsServer::stop() {
  // Only the first caller does the work. A second one returns at once, even if the first is still
  // waiting for threads.
  if (stopped_.exchange(true)) return;
  if (mail_sender_) mail_sender_->stop();
  if (accept_loop_) accept_loop_->close();
  connections_->shut_down_all();
  // Without the guard, network_ can run out of work and its threads can return, within kStopGrace.
  work_.reset();
  threads_.finish(network_, kStopGrace);
  // Requests already with a worker finish; their answers go nowhere.
  workers_.join();
}

AccountsServer::~AccountsServer() {
  stop();
}

}  // namespace koravent::accounts
