#include "server/http_connection_base.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <type_traits>

#include "server/failure_hook.h"

namespace koravent::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

template <class Stream>
constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

constexpr std::size_t kDiscardChunk = 16 * 1024;

}  // namespace

template <class Stream>
BasicHttpConnection<Stream>::BasicHttpConnection(Stream stream,
                                                 std::shared_ptr<ConnectionRegistry> connections,
                                                 std::chrono::milliseconds first_byte_deadline,
                                                 std::size_t body_limit)
    : executor_(stream.get_executor()),
      stream_(std::move(stream)),
      connections_(std::move(connections)),
      first_byte_deadline_(first_byte_deadline),
      body_limit_(body_limit),
      // Room for the limits plus a little of a pipelined next request.
      buffer_(2 * (kRequestHeaderLimit + body_limit)) {}

// Also when a handler threw and the connection ended without close().
template <class Stream>
BasicHttpConnection<Stream>::~BasicHttpConnection() {
  connections_->remove(this);
}

template <class Stream>
void BasicHttpConnection<Stream>::start() {
  net::dispatch(executor_, [self = this->shared_from_this()] {
    run_guarded([&] {
      if constexpr (kTls<Stream>) {
        self->handshake();
      } else {
        self->read_request();
      }
    });
  });
}

template <class Stream>
auto BasicHttpConnection<Stream>::then_or_close(void (BasicHttpConnection::*next)()) {
  return [self = this->shared_from_this(), next](beast::error_code error, auto&&...) {
    run_guarded([&] {
      if (self->closed_) return;
      if (error) {
        self->close();
      } else {
        ((*self).*next)();
      }
    });
  };
}

template <class Stream>
template <class Next>
auto BasicHttpConnection<Stream>::after_read(Next next) {
  return [self = this->shared_from_this(), next](beast::error_code error, std::size_t read) {
    run_guarded([&] {
      if (self->closed_) return;
      if (error) {
        self->on_request(error);
        return;
      }
      self->connections_->progressed(self.get(), read, std::chrono::steady_clock::now());
      next(*self, read);
    });
  };
}

// Bytes that are no TLS client's greeting (a plain HTTP request) fail it: the client is closed.
template <class Stream>
void BasicHttpConnection<Stream>::handshake() {
  if constexpr (kTls<Stream>) {
    beast::get_lowest_layer(stream_).expires_after(kRequestHeaderDeadline);
    stream_.async_handshake(net::ssl::stream_base::server,
                            then_or_close(&BasicHttpConnection::read_request));
  }
}

template <class Stream>
void BasicHttpConnection<Stream>::read_request() {
  if (closed_) return;
  if (closing_) {
    close();
    return;
  }
  connections_->awaiting_request(this);
  parser_.emplace();
  continued_ = false;
  parser_->header_limit(kRequestHeaderLimit);
  parser_->body_limit(body_limit_);
  if (buffer_.size() > 0) {
    read_header();  // the next request has begun in the bytes already read
    return;
  }
  // A silent connection holds a place a device may need: it gets a short while to begin.
  beast::get_lowest_layer(stream_).expires_after(first_byte_deadline_);
  stream_.async_read_some(
      buffer_.prepare(kRequestHeaderLimit),
      [self = this->shared_from_this()](beast::error_code error, std::size_t read) {
        run_guarded([&] {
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

template <class Stream>
void BasicHttpConnection<Stream>::read_header() {
  // The deadline covers the body too: a request comes whole within it.
  beast::get_lowest_layer(stream_).expires_after(kRequestHeaderDeadline);
  http::async_read_header(
      stream_, buffer_, *parser_,
      after_read([](BasicHttpConnection& self, std::size_t) { self.on_header(); }));
}

template <class Stream>
void BasicHttpConnection<Stream>::read_body() {
  if (closed_) return;
  const auto expect = parser_->get()[http::field::expect];
  if (continued_ || parser_->is_done() || !beast::iequals(expect, "100-continue")) {
    read_body_part();
    return;
  }
  continued_ = true;
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                   then_or_close(&BasicHttpConnection::read_body_part));
}

// Part by part, so that the server sees each part come: it counts toward the connection's
// progress and the server may stop reading between parts.
template <class Stream>
void BasicHttpConnection<Stream>::read_body_part() {
  if (closed_) return;
  if (parser_->is_done()) {
    body_read();
    return;
  }
  http::async_read_some(stream_, buffer_, *parser_,
                        after_read([](BasicHttpConnection& self, std::size_t read) {
                          if (self.on_body_bytes(read)) self.read_body_part();
                        }));
}

template <class Stream>
void BasicHttpConnection<Stream>::body_read() {
  beast::get_lowest_layer(stream_).expires_never();
  connections_->request_read(this);
  on_request({});
}

template <class Stream>
void BasicHttpConnection<Stream>::respond(HttpResponse response) {
  if (closed_) return;
  // Also an answer given on the header alone: a connection being answered (or lingering after
  // it) never gives its place up to a newcomer. A kept-alive one waits in line again after it.
  connections_->request_read(this);
  body_unread_ = parser_ && !parser_->is_done();
  // What was read of a body that will not be served goes now, not when the connection does.
  if (body_unread_) std::string().swap(parser_->get().body());
  const bool keep_alive = response.keep_alive() && !closing_ && !body_unread_;
  response.keep_alive(keep_alive);
  response_ = std::move(response);
  beast::get_lowest_layer(stream_).expires_after(kRequestHeaderDeadline);
  http::async_write(
      stream_, *response_,
      [self = this->shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
        run_guarded([&] { self->on_written(keep_alive, error); });
      });
}

template <class Stream>
void BasicHttpConnection<Stream>::on_written(bool keep_alive, beast::error_code error) {
  response_.reset();
  if (closed_) return;
  if (error || closing_) {
    close();
  } else if (body_unread_) {
    linger();
  } else if (!keep_alive) {
    close();
  } else {
    read_request();
  }
}

template <class Stream>
void BasicHttpConnection<Stream>::linger() {
  auto& lowest = beast::get_lowest_layer(stream_);
  beast::error_code ignored;
  lowest.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  lowest.expires_after(kLingerDeadline);
  buffer_.clear();
  buffer_.shrink_to_fit();
  discard();
}

template <class Stream>
void BasicHttpConnection<Stream>::discard() {
  buffer_.clear();
  // Ends when the client closes, or the time is up.
  beast::get_lowest_layer(stream_).async_read_some(buffer_.prepare(kDiscardChunk),
                                                   then_or_close(&BasicHttpConnection::discard));
}

template <class Stream>
Stream BasicHttpConnection<Stream>::take_stream() {
  closed_ = true;
  return std::move(stream_);
}

template <class Stream>
void BasicHttpConnection<Stream>::shut_down() {
  net::post(executor_, [self = this->shared_from_this()] {
    run_guarded([&] {
      self->closing_ = true;
      // Between requests: close now. Writing a response: on_written closes after it.
      if (!self->response_) self->close();
    });
  });
}

template <class Stream>
void BasicHttpConnection<Stream>::close() {
  if (closed_) return;
  closed_ = true;
  connections_->remove(this);
  beast::get_lowest_layer(stream_).close();
}

template class BasicHttpConnection<beast::tcp_stream>;
template class BasicHttpConnection<TlsStream>;

}  // namespace koravent::server
