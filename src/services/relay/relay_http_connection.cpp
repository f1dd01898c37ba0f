#include "services/relay/relay_http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "room/failure_hook.h"
#include "room/room_socket_session.h"

namespace koravent::relay {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

// Room for the header and body limits plus a little of a pipelined next request.
constexpr std::size_t kReadBufferLimit = 2 * (room::kRequestHeaderLimit + kRelayBodyLimit);

}  // namespace

RelayHttpConnection::RelayHttpConnection(net::ip::tcp::socket socket,
                                         std::shared_ptr<const RelayRouteContext> context,
                                         std::shared_ptr<room::RoomConnections> connections,
                                         std::chrono::milliseconds first_byte_deadline)
    : executor_(socket.get_executor()),
      stream_(std::move(socket)),
      context_(std::move(context)),
      connections_(std::move(connections)),
      first_byte_deadline_(first_byte_deadline),
      answer_deadline_(executor_),
      buffer_(kReadBufferLimit) {}

// Also when a handler threw and the connection ended without close().
RelayHttpConnection::~RelayHttpConnection() {
  connections_->remove(this);
}

void RelayHttpConnection::start() {
  net::dispatch(executor_,
                [self = shared_from_this()] { room::run_guarded([&] { self->read_request(); }); });
}

void RelayHttpConnection::read_request() {
  if (closed_) return;
  if (closing_) {
    close();
    return;
  }
  parser_.emplace();
  parser_->header_limit(room::kRequestHeaderLimit);
  parser_->body_limit(kRelayBodyLimit);
  if (buffer_.size() > 0) {
    read_header();  // the next request has begun in the bytes already read
    return;
  }
  // A silent connection holds a place a viewer may need: it gets a short while to begin.
  stream_.expires_after(first_byte_deadline_);
  stream_.async_read_some(buffer_.prepare(room::kRequestHeaderLimit),
                          [self = shared_from_this()](beast::error_code error, std::size_t read) {
                            room::run_guarded([&] {
                              self->buffer_.commit(read);
                              if (self->closed_) return;
                              if (error) {
                                self->close();
                              } else {
                                self->read_header();
                              }
                            });
                          });
}

void RelayHttpConnection::read_header() {
  stream_.expires_after(room::kRequestHeaderDeadline);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     room::run_guarded([&] { self->on_request(error); });
                   });
}

void RelayHttpConnection::on_request(beast::error_code error) {
  if (closed_) return;
  if (error) {
    // Malformed, too large, timed out, or simply closed by the client.
    close();
    return;
  }
  stream_.expires_never();
  auto request = parser_->release();
  parser_.reset();
  request_.emplace(request.base());
  await_answer();
  // The answer may come from another thread (the account service's client), and may come after
  // the connection ended: it holds the connection weakly and is taken up on its strand.
  route_relay_request(context_, std::move(request), [weak = weak_from_this()](RelayAnswer answer) {
    auto self = weak.lock();
    if (!self) return;
    net::post(self->executor_, [self, answer = std::move(answer)]() mutable {
      room::run_guarded([&] { self->on_answer(std::move(answer)); });
    });
  });
}

// The wait holds the connection while nothing else does.
void RelayHttpConnection::await_answer() {
  answer_deadline_.expires_after(room::kRequestHeaderDeadline);
  answer_deadline_.async_wait([self = shared_from_this()](beast::error_code error) {
    room::run_guarded([&] {
      if (!error && self->request_) self->on_answer(relay_refusal(503));
    });
  });
}

void RelayHttpConnection::on_answer(RelayAnswer answer) {
  if (closed_ || !request_) return;
  answer_deadline_.cancel();
  if (auto* socket = std::get_if<RelayUpgrade>(&answer)) {
    upgrade(std::move(*socket));
    return;
  }
  response_ = std::move(std::get<room::RoomResponse>(answer));
  const bool keep_alive = request_->keep_alive() && !closing_;
  response_->version(request_->version());
  response_->keep_alive(keep_alive);
  response_->prepare_payload();
  request_.reset();
  stream_.expires_after(room::kRequestHeaderDeadline);
  http::async_write(stream_, *response_,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      room::run_guarded([&] { self->on_written(keep_alive, error); });
                    });
}

void RelayHttpConnection::upgrade(RelayUpgrade upgrade) {
  const room::RoomRequest request = std::move(*request_);
  request_.reset();
  if (closing_) {
    close();
    return;
  }
  auto room = std::move(upgrade.room);
  const auto number = upgrade.socket;
  auto feed = room->feed(upgrade.link.role);
  auto session = std::make_shared<room::RoomSocketSession>(
      std::move(stream_), std::move(upgrade.handler), std::move(feed), std::move(upgrade.link),
      connections_);
  closed_ = true;
  // Known to the room before it opens, so the room's end reaches it.
  const bool room_open = room->attach(number, session);
  if (room_open && connections_->upgrade(this, session)) {
    session->accept(request);
  } else {
    session->shut_down();  // the room ended or the relay is stopping
  }
}

void RelayHttpConnection::on_written(bool keep_alive, beast::error_code error) {
  response_.reset();
  if (closed_) return;
  if (error || !keep_alive || closing_) {
    close();
    return;
  }
  read_request();
}

void RelayHttpConnection::shut_down() {
  net::post(executor_, [self = shared_from_this()] {
    room::run_guarded([&] {
      self->closing_ = true;
      // Between requests or awaiting an answer: close now. Writing a response: on_written
      // closes after it.
      if (!self->response_) self->close();
    });
  });
}

void RelayHttpConnection::close() {
  if (closed_) return;
  closed_ = true;
  connections_->remove(this);
  answer_deadline_.cancel();
  stream_.close();
}

}  // namespace koravent::relay
