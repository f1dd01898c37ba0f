/*
 * Runs one client connection as a chain of asynchronous steps: wait for the first byte, read the
 * header, route the request, write the answer, then start again. Each step's completion handler
 * starts the next and holds a shared pointer, so the object lives while an operation is pending. A
 * socket upgrade leaves the chain by moving the stream into a session. closed_ means the stream is
 * finished with or given away, while closing_ asks for an end after the response being written.
 */
#include "collaboration/room_http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "app/native_panic.h"
#include "collaboration/room_frame_handler.h"
#include "room/room_socket_session.h"

namespace koravent::collaboration {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

// Room for the header limit plus a little of a pipelined next request.
constexpr std::size_t kReadBufferLimit = 2 * kRequestHeaderLimit;

}  // namespace

// executor_ must be declared before stream_: it is read from the socket, which the stream then
// takes over.
RoomHttpConnection::RoomHttpConnection(net::ip::tcp::socket socket, std::uint32_t source,
                                       RoomServerState state,
                                       std::shared_ptr<RoomConnections> connections,
                                       std::chrono::milliseconds first_byte_deadline)
    : executor_(socket.get_executor()),
      stream_(std::move(socket)),
      source_(source),
      state_(std::move(state)),
      connections_(std::move(connections)),
      first_byte_deadline_(first_byte_deadline),
      buffer_(kReadBufferLimit) {}

// Also when a handler threw and the connection ended without close().
RoomHttpConnection::~RoomHttpConnection() {
  connections_->remove(this);
}

void RoomHttpConnection::start() {
  net::dispatch(executor_,
                [self = shared_from_this()] { app::run_guarded([&] { self->read_request(); }); });
}

void RoomHttpConnection::read_request() {
  if (closed_) return;
  if (closing_) {
    close();
    return;
  }
  // A parser serves a single message, so each request on the connection gets a new one.
  parser_.emplace();
  parser_->header_limit(kRequestHeaderLimit);
  parser_->body_limit(0);
  if (buffer_.size() > 0) {
    read_header();  // the next request has begun in the bytes already read
    return;
  }
  // A silent connection holds a place a phone may need: it gets a short while to begin.
  stream_.expires_after(first_byte_deadline_);
  stream_.async_read_some(buffer_.prepare(kRequestHeaderLimit),
                          [self = shared_from_this()](beast::error_code error, std::size_t read) {
                            app::run_guarded([&] {
                              // prepare() only reserved room; the bytes become readable for
                              // read_header() through commit().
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

void RoomHttpConnection::read_header() {
  // One deadline spans all the reads of the header, so sending it byte by byte gains no time.
  stream_.expires_after(kRequestHeaderDeadline);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     app::run_guarded([&] { self->on_request(error); });
                   });
}

void RoomHttpConnection::on_request(beast::error_code error) {
  if (closed_) return;
  if (error) {
    // Malformed, too large, with a body, timed out, or simply closed by the client.
    close();
    return;
  }
  const RoomRequest request = parser_->release();
  parser_.reset();
  auto answer = route_room_request(state_, request, source_);

  if (auto* upgrade = std::get_if<SocketUpgrade>(&answer)) {
    if (closing_) {
      close();
      return;
    }
    auto session = std::make_shared<room::RoomSocketSession>(
        std::move(stream_), make_lan_frame_handler(state_), lan_room_feed(state_),
        std::move(*upgrade), connections_);
    // The stream now belongs to the session; with closed_ set, a shut_down() still queued here
    // cannot touch the moved-from stream.
    closed_ = true;
    if (connections_->upgrade(this, session)) {
      session->accept(request);
    } else {
      session->shut_down();  // the room is stopping
    }
    return;
  }

  // Kept in a member because async_write() refers to it until the write completes; its presence
  // also tells shut_down() that a write is running.
  response_ = std::move(std::get<RoomResponse>(answer));
  const bool keep_alive = response_->keep_alive() && !closing_;
  response_->keep_alive(keep_alive);
  stream_.expires_after(kRequestHeaderDeadline);
  http::async_write(stream_, *response_,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      app::run_guarded([&] { self->on_written(keep_alive, error); });
                    });
}

void RoomHttpConnection::on_written(bool keep_alive, beast::error_code error) {
  // Cleared before the next read, or a shut_down() while idle would assume a running write and
  // leave the connection open.
  response_.reset();
  if (closed_) return;
  // closing_ is tested again since a shut_down() may have arrived during the write, after
  // keep_alive was settled.
  if (error || !keep_alive || closing_) {
    close();
    return;
  }
  read_request();
}

void RoomHttpConnection::shut_down() {
  // Posting moves the test of response_ onto the strand, whichever thread calls.
  net::post(executor_, [self = shared_from_this()] {
    app::run_guarded([&] {
      self->closing_ = true;
      // Between requests: close now. Writing a response: on_written closes after it.
      if (!self->response_) self->close();
    });
  });
}

void RoomHttpConnection::close() {
  if (closed_) return;
  closed_ = true;
  connections_->remove(this);
  stream_.close();
}

}  // namespace koravent::collaboration
