#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "server/connection_registry.h"
#include "server/http_message.h"

namespace koravent::server {

// After an answer sent before the request's body was read, what the client still sends is
// read and dropped for this long before the connection closes: closing with unread bytes would
// reset the connection, and a client still sending could lose the answer. Only time bounds it:
// nothing is kept (what was read of the body goes with the answer), and a client that stops
// sending is closed as soon as it closes.
inline constexpr std::chrono::seconds kLingerDeadline{2};

// What every HTTP/1.1 connection of a server does with its stream: reads requests (the
// first byte within the first-byte deadline, the header at most 8 KiB, the header and body
// complete within 15 s, a body up to the server's limit), writes answers, keeps the connection
// alive between requests, and closes or hands the stream over. What a request means is the
// server's: it answers through respond() or takes the stream for a socket. It tells the
// server's ConnectionRegistry when a request has been read and when it awaits the next one. All of
// its work runs on the connection's strand. `Stream` is plain TCP, or TLS over TCP: then the
// TLS handshake comes first, within the header deadline, and a client that does not complete it
// is closed.
template <class Stream>
class BasicHttpConnection : public ConnectionRegistry::Member,
                            public std::enable_shared_from_this<BasicHttpConnection<Stream>> {
 public:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

  // The stream's executor must be a strand.
  BasicHttpConnection(Stream stream, std::shared_ptr<ConnectionRegistry> connections,
                      std::chrono::milliseconds first_byte_deadline, std::size_t body_limit);
  ~BasicHttpConnection() override;

  void start();
  void shut_down() override;

 protected:
  // A request's header was read (parser() holds it, no body yet). The default reads the body
  // up to the server's limit. A server may answer at once instead, leaving the body unread (the
  // connection then closes after the answer), or read the body later with read_body().
  virtual void on_header() { read_body(); }
  // A request was read (no error; parser() holds it), or reading it failed (the parser holds
  // what was read). Every server closes on a failure unless it answers it.
  virtual void on_request(boost::beast::error_code error) = 0;
  // `bytes` more of the body arrived (the parser holds them). The default reads on; a server
  // that answers instead (the connection then closes after the answer) returns false.
  virtual bool on_body_bytes(std::size_t /*bytes*/) { return true; }

  // Reads the rest of the request whose header was read, as it arrives, then calls
  // on_request(). A client that asked to hear first (Expect: 100-continue) is told to send.
  void read_body();

  Parser& parser() { return *parser_; }
  // Writes the answer, then reads the next request or, when either side does not keep the
  // connection alive, a request's body was left unread, or the server is stopping, closes.
  void respond(HttpResponse response);
  // The stream, for a socket session: this connection is done without closing it.
  Stream take_stream();
  void close();

  const boost::asio::any_io_executor& executor() const { return executor_; }
  const std::shared_ptr<ConnectionRegistry>& connections() const { return connections_; }
  bool closing() const { return closing_; }
  bool closed() const { return closed_; }

 private:
  // A completion handler that closes the connection on an error and otherwise goes on with
  // `next`, on its strand's turn, as every step of the connection does.
  auto then_or_close(void (BasicHttpConnection::*next)());
  // A completion handler of a read of the request: a failure goes to on_request(), bytes read
  // count toward the connection's progress before `next(connection, bytes)` goes on.
  template <class Next>
  auto after_read(Next next);
  void handshake();
  void read_request();
  void read_header();
  void read_body_part();
  void body_read();
  void on_written(bool keep_alive, boost::beast::error_code error);
  void linger();
  void discard();

  // Kept apart from the stream, which may move to a socket session.
  boost::asio::any_io_executor executor_;
  Stream stream_;
  std::shared_ptr<ConnectionRegistry> connections_;
  std::chrono::milliseconds first_byte_deadline_;
  std::size_t body_limit_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::optional<HttpResponse> response_;
  // The answer went before the request's body was read.
  bool body_unread_ = false;
  // The client was told to send its body (100 Continue).
  bool continued_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

// The definitions live in the .cpp, built for these two streams only.
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
extern template class BasicHttpConnection<boost::beast::tcp_stream>;
extern template class BasicHttpConnection<TlsStream>;

using HttpConnectionBase = BasicHttpConnection<boost::beast::tcp_stream>;

}  // namespace koravent::server
