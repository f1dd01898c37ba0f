#include "services/relay/relay_server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "room/failure_hook.h"
#include "services/relay/relay_http_connection.h"
#include "services/relay/relay_tls.h"

namespace koravent::relay {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using net::ip::tcp;

// How long stop() lets the closing connections finish before it stops the threads.
constexpr std::chrono::seconds kStopGrace{2};

room::RoomConnectionLimits connection_limits(const RelayOptions& options,
                                             std::chrono::milliseconds first_byte_deadline) {
  room::RoomConnectionLimits limits;
  limits.connections = options.sockets;
  limits.reserve = 0;
  limits.waiting_per_address = options.sockets_per_address;
  limits.per_address = options.sockets_per_address;
  limits.first_byte_deadline = first_byte_deadline;
  return limits;
}

}  // namespace

std::uint32_t client_key(const net::ip::address& address) {
  if (address.is_v4()) return address.to_v4().to_uint();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_uint();
  if (v6.is_loopback()) return net::ip::address_v4::loopback().to_uint();
  const auto bytes = v6.to_bytes();
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) key = key * 31 + bytes[i];
  return key;
}

RelayServer::RelayServer(RelaySetup setup)
    : work_(net::make_work_guard(context_)),
      clocks_(setup.clocks),
      rooms_(std::make_shared<RelayRooms>(
          RelayRoomLimits{setup.options.rooms_per_account, setup.options.rooms})),
      connections_(std::make_shared<room::RoomConnections>(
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
  routes_ = std::move(routes);
}

Result<std::unique_ptr<RelayServer>> RelayServer::start(RelaySetup setup) {
  boost::system::error_code error;
  const auto address = net::ip::make_address(setup.options.address, error);
  if (error) return fail("--address is not an IP address: " + setup.options.address);
  std::optional<net::ssl::context> tls;
  if (setup.options.tls) {
    auto loaded = make_relay_tls_context(*setup.options.tls);
    if (!loaded.ok()) return fail(loaded.error());
    tls.emplace(std::move(loaded.value()));
  }
  const auto port = setup.options.port;
  const bool public_url_given = setup.options.public_url_given;
  const std::size_t threads = std::max<std::size_t>(1, setup.threads);
  auto server = std::make_unique<RelayServer>(std::move(setup));
  server->tls_ = std::move(tls);

  tcp::acceptor listener(net::make_strand(server->context_));
  const tcp::endpoint endpoint(address, port);
  listener.open(endpoint.protocol(), error);
  if (!error) listener.set_option(net::socket_base::reuse_address(true), error);
  if (!error) listener.bind(endpoint, error);
  if (!error) listener.listen(net::socket_base::max_listen_connections, error);
  if (error) return fail("cannot listen on the address and port: " + error.message());
  server->port_ = listener.local_endpoint(error).port();
  if (error) return fail("cannot read the listening port: " + error.message());
  if (!public_url_given) {
    server->routes_->public_url = loopback_public_url(server->tls_.has_value(), server->port_);
  }

  auto* self = server.get();
  server->accept_loop_ =
      room::RoomAcceptLoop::start(server->context_.get_executor(), std::move(listener),
                                  [self](tcp::socket socket) { self->serve(std::move(socket)); });
  server->schedule_housekeeping();
  for (std::size_t i = 0; i < threads; ++i) {
    server->threads_.emplace_back([self] {
      self->context_.run();
      std::lock_guard lock(self->stop_mutex_);
      ++self->threads_done_;
      self->thread_done_.notify_all();
    });
  }
  return server;
}

RelayServer::~RelayServer() {
  stop();
}

void RelayServer::serve(tcp::socket socket) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error) return;  // the socket closes as it goes
  socket.set_option(tcp::no_delay(true), error);
  // Refused (a limit, or the relay is stopping): the connection closes unused as it goes.
  const auto admit = [&](auto connection) {
    if (connections_->admit(connection, client_key(peer.address()))) connection->start();
  };
  if (tls_) {
    admit(std::make_shared<TlsRelayHttpConnection>(room::TlsStream(std::move(socket), *tls_),
                                                   routes_, connections_, first_byte_deadline_));
  } else {
    admit(std::make_shared<RelayHttpConnection>(beast::tcp_stream(std::move(socket)), routes_,
                                                connections_, first_byte_deadline_));
  }
}

void RelayServer::schedule_housekeeping() {
  housekeeping_.expires_after(kHousekeepingPeriod);
  housekeeping_.async_wait([this](boost::system::error_code error) {
    if (error || stopped_) return;
    room::run_guarded([&] { rooms_->tick(clocks_.monotonic()); });
    schedule_housekeeping();
  });
}

void RelayServer::stop() {
  if (stopped_.exchange(true)) return;
  if (accept_loop_) accept_loop_->close();
  connections_->shut_down_all();
  net::post(housekeeping_.get_executor(), [this] { housekeeping_.cancel(); });
  work_.reset();
  // The closing connections finish on the threads; whatever still runs after the grace (a
  // device that never reads) is cut off.
  {
    std::unique_lock lock(stop_mutex_);
    thread_done_.wait_for(lock, kStopGrace, [this] { return threads_done_ == threads_.size(); });
  }
  context_.stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace koravent::relay
