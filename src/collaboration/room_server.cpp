/*
 * Accepts clients for one room and gives each its own strand and, if admitted, an HTTP connection
 * object. One accept is outstanding at a time: on_accept() serves the socket, then asks for the
 * next, or waits on a timer after a passing error. Starting, accepting and stopping run on the
 * listener's executor, and the pending accept or timer holds the server alive. RoomStopSignal is
 * the handle that stops the server when fired or replaced.
 */
#include "collaboration/room_server.h"

#include <fcntl.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "app/native_panic.h"
#include "collaboration/room_http_connection.h"

namespace koravent::collaboration {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

// Errors that say nothing about the listener itself: out of descriptors or buffers for a
// moment, or a client that gave up while queued. The server waits briefly and goes on.
bool transient_accept_error(const boost::system::error_code& error) {
  // An error number has meaning only within its category, so other categories are ruled out before
  // the switch.
  if (error.category() != boost::system::system_category()) return false;
  switch (error.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EINTR:
    case ENETDOWN:
    case ENONET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENOPROTOOPT:
    case EOPNOTSUPP:
      return true;
    default:
      return false;
  }
}

// Asio does not open descriptors close-on-exec; a restart must not inherit the room's port.
void close_on_exec(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFD);
  if (flags >= 0) ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

RoomServer::RoomServer(net::any_io_executor executor, tcp::acceptor listener, RoomServerState state)
    : executor_(std::move(executor)),
      listener_(std::move(listener)),
      retry_timer_(listener_.get_executor()),
      state_(std::move(state)),
      connections_(std::make_shared<RoomConnections>()) {}

std::shared_ptr<RoomServer> RoomServer::start(net::any_io_executor executor, tcp::acceptor listener,
                                              RoomServerState state) {
  close_on_exec(listener.native_handle());
  auto server =
      std::make_shared<RoomServer>(std::move(executor), std::move(listener), std::move(state));
  net::post(server->listener_.get_executor(),
            [server] { app::run_guarded([&] { server->accept_next(); }); });
  return server;
}

void RoomServer::accept_next() {
  if (stopping_) return;
  listener_.async_accept(
      net::make_strand(executor_),
      [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
        app::run_guarded([&] { self->on_accept(error, std::move(socket)); });
      });
}

void RoomServer::on_accept(boost::system::error_code error, tcp::socket socket) {
  // A socket accepted just as the server stops is closed when it goes out of scope here.
  if (stopping_) return;
  if (error) {
    if (!transient_accept_error(error)) return;  // a serving error ends the server silently
    // Without the pause, running out of descriptors could fail again at once and spin; 100 ms
    // means at most about ten tries a second.
    retry_timer_.expires_after(kAcceptRetryDelay);
    retry_timer_.async_wait([self = shared_from_this()](boost::system::error_code waited) {
      app::run_guarded([&] {
        if (!waited) self->accept_next();
      });
    });
    return;
  }
  serve(std::move(socket));
  accept_next();
}

void RoomServer::serve(tcp::socket socket) {
  close_on_exec(socket.native_handle());
  boost::system::error_code error;
  // The client may be gone already; the form with an error code reports that instead of throwing.
  const auto peer = socket.remote_endpoint(error);
  if (error || !peer.address().is_v4() || connections_->full()) {
    socket.close(error);
    return;
  }
  socket.set_option(tcp::no_delay(true), error);
  auto connection = std::make_shared<RoomHttpConnection>(
      std::move(socket), peer.address().to_v4().to_uint(), state_, connections_);
  // Registered before start(), so a stop reaches this connection even if it has not read anything
  // yet.
  if (!connections_->add(connection)) return;  // stopping: the connection closes unused
  connection->start();
}

void RoomServer::shut_down() {
  net::post(listener_.get_executor(), [self = shared_from_this()] {
    app::run_guarded([&] {
      if (self->stopping_) return;
      self->stopping_ = true;
      boost::system::error_code ignored;
      // Completes a pending accept with an error; stopping_ is already set, so on_accept() returns
      // without a retry.
      self->listener_.close(ignored);
      self->retry_timer_.cancel();
      self->connections_->shut_down_all();
    });
  });
}

RoomStopSignal& RoomStopSignal::operator=(RoomStopSignal&& other) noexcept {
  // Without this test, self-assignment would stop the server the signal holds.
  if (this != &other) {
    fire();
    server_ = std::move(other.server_);
  }
  return *this;
}

// The pointer is dropped after the first call, so firing again does nothing.
void RoomStopSignal::fire() {
  if (server_) server_->shut_down();
  server_.reset();
}

}  // namespace koravent::collaboration
