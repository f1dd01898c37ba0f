/*
 * Answers the requests of one connection and, for a socket request, passes its stream on. serve()
 * keeps the headers in `request_`, starts the deadline and asks the routes; on_answer() takes the
 * route's answer or the deadline's 503. It then sends a response, or hands the stream to a room
 * session or to a socket that is closed at once. `request_` is set while an answer is awaited, and
 * each of these ways out clears it. Answers from the routes are posted to the connection's
 * executor before they touch its state.
 */
#include "services/relay/relay_http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

#include "room/room_socket_session.h"
#include "server/failure_hook.h"
#include "server/request_client.h"
#include "services/relay/refused_socket.h"
#include "services/relay/relay_request_log.h"

namespace koravent::relay {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

constexpr std::string_view kAddressBusyText =
    "Too many connections from this address. Try again in a moment.";

// For a full room this gives "refused 4429 room-full".
std::string refused_note(const SocketRefusal& refusal) {
  return "refused " + std::to_string(refusal.code) + " " + std::string(refusal.reason);
}

}  // namespace

// A header too large is not told why.
template <class Stream>
std::optional<server::HttpResponse> BasicRelayHttpConnection<Stream>::refusal_past(
    beast::error_code limit) {
  if (limit != http::error::body_limit) return std::nullopt;
  auto refusal = relay_refusal(413);
  // This answer does not pass through on_answer(), so its version and length are set here. The
  // request was never released from the parser, hence the version is read there.
  refusal.version(this->parser().get().version());
  refusal.prepare_payload();
  return refusal;
}

template <class Stream>
void BasicRelayHttpConnection<Stream>::serve() {
  auto request = this->parser().release();
  // Copies the headers alone, since the whole request, body included, moves to the route. They are
  // needed later for the log, the response's version and keep-alive, and the WebSocket handshake.
  request_.emplace(request.base());
  started_ = std::chrono::steady_clock::now();
  const auto address =
      server::request_client(this->context()->trusted_proxies, this->peer(), request);
  client_ = address.to_string();
  const auto client = server::connection_source(address);
  // Armed before the client check and the route, as on_answer() expects a wait it can cancel.
  await_answer();
  // Through a trusted proxy the connection counts from here on for the client it names.
  if (!this->connections()->client_known(this, address)) {
    on_answer(relay_refusal(CreationRefusal{429, kAddressBusyText}));
    return;
  }
  // The answer may come from another thread (the account service's client), and may come after
  // the connection ended: it holds the connection weakly and is taken up on its strand.
  route_relay_request(
      this->context(), std::move(request), client,
      [weak = std::weak_ptr<BasicRelayHttpConnection>(this->self())](RelayAnswer answer) {
        auto connection = weak.lock();
        if (!connection) return;
        // Posted even if the route answers at once, so on_answer() does not run inside the route's
        // call.
        net::post(connection->executor(), [connection, answer = std::move(answer)]() mutable {
          server::run_guarded([&] { connection->on_answer(std::move(answer)); });
        });
      });
}

// The wait holds the connection while nothing else does.
template <class Stream>
void BasicRelayHttpConnection<Stream>::await_answer() {
  answer_deadline_.expires_after(server::kRequestHeaderDeadline);
  answer_deadline_.async_wait([connection = this->self()](beast::error_code error) {
    server::run_guarded([&] {
      // Cancelling the timer completes the wait with an error, and no 503 is sent then.
      if (!error && connection->request_) connection->on_answer(relay_refusal(503));
    });
  });
}

template <class Stream>
void BasicRelayHttpConnection<Stream>::on_answer(RelayAnswer answer) {
  if (this->closed() || !request_) return;
  answer_deadline_.cancel();
  const auto took = std::chrono::steady_clock::now() - started_;
  if (auto* socket = std::get_if<RelayUpgrade>(&answer)) {
    // Logged before the handover, because upgrade() moves the kept request away.
    log_relay_request(*request_, client_, 101, took);
    upgrade(std::move(*socket));
    return;
  }
  if (std::holds_alternative<RoomUnavailable>(answer) || std::holds_alternative<RoomFull>(answer)) {
    const SocketRefusal refusal =
        std::holds_alternative<RoomFull>(answer) ? kRoomFull : kRoomUnavailable;
    // Logged as 101 as well, since the handshake is accepted before the close; the note tells it
    // from a real upgrade.
    log_relay_request(*request_, client_, 101, took, refused_note(refusal));
    refuse_socket(refusal);
    return;
  }
  auto response = std::move(std::get<server::HttpResponse>(answer));
  log_relay_request(*request_, client_, response.result_int(), took);
  // The version comes before prepare_payload(), which takes it into account when it sets the
  // length headers. Both values are read from the kept request, so it is cleared only afterwards.
  response.version(request_->version());
  response.keep_alive(request_->keep_alive());
  response.prepare_payload();
  request_.reset();
  this->respond(std::move(response));
}

template <class Stream>
void BasicRelayHttpConnection<Stream>::shut_down() {
  // An answer no longer awaited holds the connection no longer.
  net::post(this->executor(), [connection = this->self()] {
    server::run_guarded([&] { connection->answer_deadline_.cancel(); });
  });
  Base::shut_down();
}

template <class Stream>
void BasicRelayHttpConnection<Stream>::upgrade(RelayUpgrade upgrade) {
  const room::RoomRequest request = std::move(*request_);
  request_.reset();
  // Checked before the stream is taken: from then on this connection has nothing left to close.
  if (this->closing()) {
    this->close();
    return;
  }
  auto room = std::move(upgrade.room);
  const auto number = upgrade.socket;
  // The role is read from the link before the link moves into the session.
  auto feed = room->feed(upgrade.link.role);
  auto session = std::make_shared<room::BasicRoomSocketSession<Stream>>(
      this->take_stream(), std::move(upgrade.handler), std::move(feed), std::move(upgrade.link),
      this->connections());
  // Known to the room before it opens, so the room's end reaches it.
  const bool room_open = room->attach(number, session);
  // The registry is asked only if the room took the session. On success the session stands in this
  // connection's place there, and only then does the handshake start.
  if (room_open && this->connections()->upgrade(this, session)) {
    session->accept(request);
  } else {
    session->shut_down();  // the room ended or the relay is stopping
  }
}

template <class Stream>
void BasicRelayHttpConnection<Stream>::refuse_socket(SocketRefusal refusal) {
  const room::RoomRequest request = std::move(*request_);
  request_.reset();
  if (this->closing()) {
    this->close();
    return;
  }
  auto socket = std::make_shared<BasicRefusedSocket<Stream>>(this->take_stream(),
                                                             this->connections(), refusal);
  if (this->connections()->upgrade(this, socket)) {
    // Marked only after the swap, once the registry holds this socket in the connection's place,
    // and before the handshake starts.
    this->connections()->refused(socket.get());
    socket->accept(request);
  } else {
    socket->shut_down();  // the relay is stopping
  }
}

// The template's bodies live in this source, and the header declares both forms extern, so a
// further stream type needs its own line here.
template class BasicRelayHttpConnection<beast::tcp_stream>;
template class BasicRelayHttpConnection<server::TlsStream>;

}  // namespace koravent::relay
