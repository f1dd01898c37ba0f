#include "server/accept_loop.h"

#include <fcntl.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "server/failure_hook.h"

namespace koravent::server {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

// Errors that say nothing about the listener itself: out of descriptors or buffers for a
// moment, or a client that gave up while queued. The loop waits briefly and goes on.
bool transient_accept_error(const boost::system::error_code& error) {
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

// Asio does not open descriptors close-on-exec; a restart must not inherit the server's port.
void close_on_exec(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFD);
  if (flags >= 0) ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

AcceptLoop::AcceptLoop(net::any_io_executor executor, tcp::acceptor listener,
                       OnConnection on_connection)
    : executor_(std::move(executor)),
      listener_(std::move(listener)),
      retry_timer_(listener_.get_executor()),
      on_connection_(std::move(on_connection)) {}

std::shared_ptr<AcceptLoop> AcceptLoop::start(net::any_io_executor executor, tcp::acceptor listener,
                                              OnConnection on_connection) {
  close_on_exec(listener.native_handle());
  auto loop = std::make_shared<AcceptLoop>(std::move(executor), std::move(listener),
                                           std::move(on_connection));
  net::post(loop->listener_.get_executor(), [loop] { run_guarded([&] { loop->accept_next(); }); });
  return loop;
}

void AcceptLoop::accept_next() {
  if (closed_) return;
  listener_.async_accept(
      net::make_strand(executor_),
      [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
        run_guarded([&] { self->on_accept(error, std::move(socket)); });
      });
}

void AcceptLoop::on_accept(boost::system::error_code error, tcp::socket socket) {
  if (closed_) return;
  if (!error) {
    close_on_exec(socket.native_handle());
    // Guarded on its own: whatever happens to this connection, the next one is accepted.
    run_guarded([&] { on_connection_(std::move(socket)); });
    accept_next();
    return;
  }
  if (!transient_accept_error(error)) {
    // The listener is unusable: refuse clients at once and end, silently.
    close_listener();
    return;
  }
  retry_timer_.expires_after(kAcceptRetryDelay);
  retry_timer_.async_wait([self = shared_from_this()](boost::system::error_code waited) {
    run_guarded([&] {
      if (!waited) self->accept_next();
    });
  });
}

void AcceptLoop::close() {
  net::post(listener_.get_executor(),
            [self = shared_from_this()] { run_guarded([&] { self->close_listener(); }); });
}

void AcceptLoop::close_listener() {
  if (closed_) return;
  closed_ = true;
  boost::system::error_code ignored;
  listener_.close(ignored);
  retry_timer_.cancel();
}

}  // namespace koravent::server
