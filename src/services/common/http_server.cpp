/*
 * Accepts TCP connections and serves HTTP requests on them, one at a time per connection. The
 * Listener gives each socket its own strand and a Connection, which goes from read to on_read, the
 * handler, the reply and write, then back to read while the connection is kept alive. Pending
 * callbacks hold a shared_ptr to their object, which keeps it alive without an owner elsewhere.
 * Strands take the place of locks, but all connections share one handler, which must bear
 * concurrent calls when the executor has several threads.
 */
#include "services/common/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <optional>

namespace koravent::services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

HttpResponse json_response(unsigned status, std::string body, unsigned version) {
  HttpResponse response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "application/json; charset=utf-8");
  response.body() = std::move(body);
  // Sets Content-Length from the body, so it has to follow the assignment above.
  response.prepare_payload();
  return response;
}

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<const RequestHandler> handler,
             HttpServerLimits limits)
      : stream_(std::move(socket)), handler_(std::move(handler)), limits_(limits) {}

  void start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

 private:
  void read() {
    // A parser handles a single message, so each request needs a new one. buffer_ is kept, as it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.header_limit));
    parser_->body_limit(limits_.body_limit);
    // One deadline covers the idle wait and the whole request; bytes that trickle in do not extend
    // it.
    stream_.expires_after(limits_.read_deadline);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       self->on_read(error);
                     });
  }

  void on_read(beast::error_code error) {
    // Here the rest of the request is still unread, so the stream cannot be used for another one
    // and keep_alive is false. Other errors, including a peer that has closed or a missed
    // deadline, end without an answer.
    if (error == http::error::body_limit || error == http::error::header_limit) {
      const unsigned status = error == http::error::body_limit ? 413 : 431;
      write(json_response(status, R"({"message":"The request is too large."})"), false);
      return;
    }
    if (error) return close();
    // The handler may take longer than the read deadline; write() sets a new one.
    stream_.expires_never();
    HttpRequest request = parser_->release();
    const bool keep_alive = request.keep_alive();
    const unsigned version = request.version();
    beast::error_code ignored;
    const auto peer = stream_.socket().remote_endpoint(ignored);
    // May run on any thread, so it moves to the connection's strand before touching the stream.
    // While the handler works, this callback holds the connection; if it is dropped uncalled, the
    // connection is destroyed and its socket closes.
    auto reply = [self = shared_from_this(), keep_alive, version](HttpResponse response) {
      asio::dispatch(self->stream_.get_executor(),
                     [self, keep_alive, version, response = std::move(response)]() mutable {
                       response.version(version);
                       response.keep_alive(keep_alive);
                       self->write(std::move(response), keep_alive);
                     });
    };
    (*handler_)(std::move(request), ignored ? std::string() : peer.address().to_string(),
                std::move(reply));
  }

  void write(HttpResponse response, bool keep_alive) {
    // async_write only refers to the message, so it is kept in a member until the write has
    // finished.
    response_ = std::make_shared<HttpResponse>(std::move(response));
    stream_.expires_after(limits_.read_deadline);
    http::async_write(
        stream_, *response_,
        [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
          self->response_.reset();
          if (error || !keep_alive) return self->close();
          self->read();
        });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  std::shared_ptr<const RequestHandler> handler_;
  HttpServerLimits limits_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<HttpResponse> response_;
};

}  // namespace

struct HttpServer::Listener : std::enable_shared_from_this<Listener> {
  // The acceptor is declared before executor and so is built first, copying the parameter before
  // the next initialiser moves it away. Swapping the two members would break this.
  Listener(asio::any_io_executor executor, std::shared_ptr<const RequestHandler> handler,
           HttpServerLimits limits)
      : acceptor(asio::make_strand(executor)),
        executor(std::move(executor)),
        handler(std::move(handler)),
        limits(limits) {}

  void accept() {
    // The strand passed here is for the new socket; the callback itself runs on the acceptor's
    // strand. A failed accept does not end the loop, only a closed acceptor does.
    acceptor.async_accept(
        asio::make_strand(executor),
        [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
          if (!self->acceptor.is_open()) return;
          if (!error) {
            std::make_shared<Connection>(std::move(socket), self->handler, self->limits)->start();
          }
          self->accept();
        });
  }

  tcp::acceptor acceptor;
  asio::any_io_executor executor;
  std::shared_ptr<const RequestHandler> handler;
  HttpServerLimits limits;
};

// These acceptor calls take no error_code, so a port in use or a bad address throws from the
// constructor.
HttpServer::HttpServer(asio::any_io_executor executor, tcp::endpoint endpoint,
                       RequestHandler handler, HttpServerLimits limits)
    : listener_(std::make_shared<Listener>(
          std::move(executor), std::make_shared<const RequestHandler>(std::move(handler)),
          limits)) {
  auto& acceptor = listener_->acceptor;
  acceptor.open(endpoint.protocol());
  // Has an effect on the bind only if set before it.
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen();
  listener_->accept();
}

HttpServer::~HttpServer() {
  stop();
}

// Gives the port the system chose if the endpoint asked for 0, and 0 once the acceptor is closed.
std::uint16_t HttpServer::port() const {
  beast::error_code ignored;
  return listener_->acceptor.local_endpoint(ignored).port();
}

void HttpServer::stop() {
  // Closing runs on the acceptor's strand, so it cannot overlap the accept callback. The captured
  // pointer keeps the Listener alive if the HttpServer is destroyed first.
  asio::dispatch(listener_->acceptor.get_executor(), [listener = listener_] {
    beast::error_code ignored;
    listener->acceptor.close(ignored);
  });
}

}  // namespace koravent::services
