/*
 * Completes a WebSocket handshake only to close the socket with a code and a reason. accept()
 * starts a chain: the handshake's completion sends the close frame, and that one's completion runs
 * end(). Each pending step holds a shared pointer to the object, so it must be owned by one before
 * accept() or shut_down() is called.
 */
#include "services/relay/refused_socket.h"

#include <boost/asio/post.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "server/failure_hook.h"

namespace koravent::relay {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

// The opening handshake's answer and the closing handshake each get this long.
constexpr std::chrono::seconds kHandshakeDeadline{5};

}  // namespace

template <class Stream>
BasicRefusedSocket<Stream>::BasicRefusedSocket(
    Stream stream, std::shared_ptr<server::ConnectionRegistry> connections, SocketRefusal refusal)
    : socket_(std::move(stream)), connections_(std::move(connections)), refusal_(refusal) {}

// Covers a socket destroyed without end() having run.
template <class Stream>
BasicRefusedSocket<Stream>::~BasicRefusedSocket() {
  connections_->remove(this);
}

template <class Stream>
void BasicRefusedSocket<Stream>::accept(const room::RoomRequest& request) {
  // The TCP stream's own timer is switched off because the WebSocket stream keeps time itself, and
  // the two must not run together.
  beast::get_lowest_layer(socket_).expires_never();
  websocket::stream_base::timeout timeouts;
  timeouts.handshake_timeout = kHandshakeDeadline;
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  socket_.set_option(timeouts);
  socket_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(beast::http::field::server, "Koravent");
  }));
  socket_.async_accept(request, [self = this->shared_from_this()](beast::error_code error) {
    server::run_guarded([&] {
      if (error) {
        self->end();
        return;
      }
      // A close frame carries at most 125 bytes, two of them the code, so a reason has 123;
      // "room-full" takes 9.
      websocket::close_reason reason;
      reason.code = self->refusal_.code;
      reason.reason.assign(self->refusal_.reason.data(), self->refusal_.reason.size());
      self->socket_.async_close(
          reason, [self](beast::error_code) { server::run_guarded([&] { self->end(); }); });
    });
  });
}

template <class Stream>
void BasicRefusedSocket<Stream>::shut_down() {
  boost::asio::post(socket_.get_executor(), [self = this->shared_from_this()] {
    server::run_guarded([&] { self->end(); });
  });
}

// May run twice: closing the socket from shut_down() fails a pending handshake or close, whose
// handler comes here again.
template <class Stream>
void BasicRefusedSocket<Stream>::end() {
  connections_->remove(this);
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).socket().close(ignored);
}

template class BasicRefusedSocket<beast::tcp_stream>;
template class BasicRefusedSocket<server::TlsStream>;

}  // namespace koravent::relay
