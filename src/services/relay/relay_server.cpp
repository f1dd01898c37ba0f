/*
 * Assembles and runs the relay: one I/O context, the rooms, the connections, the shared route
 * context and a repeating housekeeping timer. start() builds everything while no thread runs, then
 * starts the threads last, so setup needs no locks. Accepted sockets become connections that share
 * the routes and the registry, while the timer drives the rooms' tick. stop() undoes this in
 * order: no new connections, then the open ones closed, then the timer, then the threads.
 */
#include "services/relay/relay_server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "server/failure_hook.h"
#include "server/service_listener.h"
#include "server/tls_context.h"
#include "services/relay/relay_http_connection.h"

namespace koravent::relay {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

// How long stop() lets the closing connections finish before it stops the threads.
constexpr std::chrono::seconds kStopGrace{2};

server::ConnectionLimits connection_limits(const RelayOptions& options,
                                           std::chrono::milliseconds first_byte_deadline) {
  server::ConnectionLimits limits;
  limits.connections = options.sockets;
  limits.reserve = 0;
  // The waiting limit never exceeds the address's total: with 10 sockets per address it is 10,
  // with 200 it is 32.
  limits.waiting_per_address = std::min(kWaitingPerAddress, options.sockets_per_address);
  limits.per_address = options.sockets_per_address;
  limits.first_byte_deadline = first_byte_deadline;
  return limits;
}

}  // namespace

RelayServer::RelayServer(RelaySetup setup)
    : work_(net::make_work_guard(context_)),
      clocks_(setup.clocks),
      queued_(std::make_shared<room::BacklogLedger>(setup.options.queued_bytes)),
      rooms_(std::make_shared<RelayRooms>(
          RelayRoomLimits{setup.options.rooms_per_account, setup.options.rooms}, queued_)),
      connections_(std::make_shared<server::ConnectionRegistry>(
          connection_limits(setup.options, setup.first_byte_deadline))),
      first_byte_deadline_(setup.first_byte_deadline),
      housekeeping_(net::make_strand(context_)) {
  auto routes = std::make_shared<RelayRouteContext>();
  routes->rooms = rooms_;
  routes->clocks = setup.clocks;
  routes->secret = setup.options.secret;
  routes->issuer = setup.options.issuer;
  routes->audience = setup.options.audience;
  routes->public_url = setup.options.public_url;
  routes->check_organisation = std::move(setup.check_organisation);
  routes->invitations = std::move(setup.invitations);
  routes->check_session = std::move(setup.check_session);
  routes->socket_places = std::make_shared<SocketPlaces>(
      socket_limits(setup.options.sockets, setup.options.viewers_per_address,
                    setup.options.team_sockets_per_account));
  routes->trusted_proxies = setup.options.trusted_proxies;
  routes_ = std::move(routes);
}

Result<std::unique_ptr<RelayServer>> RelayServer::start(RelaySetup setup) {
  std::optional<net::ssl::context> tls;
  if (setup.options.tls) {
    auto loaded = server::make_tls_server_context(*setup.options.tls);
    if (!loaded.ok()) return fail(loaded.error());
    tls.emplace(std::move(loaded.value()));
  }
  // These are read before the setup is moved into the constructor below.
  const auto address = setup.options.address;
  const auto port = setup.options.port;
  const bool public_url_given = setup.options.public_url_given;
  // With zero threads nothing would run the context, so at least one is started.
  const std::size_t threads = std::max<std::size_t>(1, setup.threads);
  auto server = std::make_unique<RelayServer>(std::move(setup));
  server->tls_ = std::move(tls);

  auto opened = server::open_service_listener(net::make_strand(server->context_), address, port);
  if (!opened.ok()) return fail(opened.error());
  auto listener = std::move(opened.value());
  boost::system::error_code error;
  // Asked of the listener, not taken from the options, because port 0 lets the system choose one.
  server->port_ = listener.local_endpoint(error).port();
  if (error) return fail("cannot read the listening port: " + error.message());
  // Only now is the port known for a default URL. It must be written before the accept loop and
  // the threads start, since requests read it without a lock.
  if (!public_url_given) {
    server->routes_->public_url = loopback_public_url(server->tls_.has_value(), server->port_);
  }

  // The server's address stays the same when its unique_ptr is returned, so the callback may keep
  // this pointer.
  auto* self = server.get();
  server->accept_loop_ =
      server::AcceptLoop::start(server->context_.get_executor(), std::move(listener),
                                [self](tcp::socket socket) { self->serve(std::move(socket)); });
  server->schedule_housekeeping();
  server->threads_.start(server->context_, threads);
  return server;
}

RelayServer::~RelayServer() {
  stop();
}

void RelayServer::serve(tcp::socket socket) {
  server::serve_accepted(std::move(socket), *connections_, routes_->trusted_proxies,
                         tls_ ? &*tls_ : nullptr, [this](auto stream, const auto& peer) {
                           return std::make_shared<BasicRelayHttpConnection<decltype(stream)>>(
                               std::move(stream), routes_, connections_, first_byte_deadline_,
                               peer);
                         });
}

void RelayServer::schedule_housekeeping() {
  housekeeping_.expires_after(kHousekeepingPeriod);
  housekeeping_.async_wait([this](boost::system::error_code error) {
    // A cancel that comes too late leaves a finished wait without an error, so the flag is needed
    // too to end the cycle.
    if (error || stopped_) return;
    server::run_guarded([&] { rooms_->tick(clocks_.monotonic()); });
    // Armed again only after the tick, so ticks never overlap; a slow one delays the next.
    schedule_housekeeping();
  });
}

void RelayServer::stop() {
  // The exchange lets a single caller through, so the destructor may follow an explicit stop().
  if (stopped_.exchange(true)) return;
  // There is no loop yet when start() fails to open its listener and destroys the server.
  if (accept_loop_) accept_loop_->close();
  // Comes after the accept loop is closed, so that fewer connections can still arrive behind it.
  connections_->shut_down_all();
  // Posted to the timer's own strand, because a timer must not be used from two threads at once.
  // If a tick is running, the cancel comes after it and ends the wait it has just armed.
  net::post(housekeeping_.get_executor(), [this] { housekeeping_.cancel(); });
  work_.reset();
  threads_.finish(context_, kStopGrace);
}

}  // namespace koravent::relay
