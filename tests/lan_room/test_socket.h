#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace koravent::lan_room::testing {

using namespace std::chrono_literals;

// A device's WebSocket on 127.0.0.1, driven from the test thread. One read is always
// outstanding and every received text is kept, so waiting never cancels a read; every wait
// has a deadline. Over TLS (`NextLayer` an ssl_stream) it opens with a TLS handshake checked
// by the client context it is given. Built once, in test_socket.cpp, for the two streams below:
// its Beast templates would otherwise be compiled again in every test file.
template <class NextLayer>
class BasicTestSocket {
  static constexpr bool kTls = !std::is_same_v<NextLayer, boost::beast::tcp_stream>;

 public:
  // `receive_buffer` > 0 shrinks the socket's receive buffer (a slow phone).
  explicit BasicTestSocket(int receive_buffer = 0) requires(!kTls);
  explicit BasicTestSocket(boost::asio::ssl::context& tls) requires(kTls);
  ~BasicTestSocket();

  // Opens the target; answers the handshake's HTTP status (101 when the socket is open).
  int open(std::uint16_t port, const std::string& target, bool start_reading = true);

  // Starts the background read of a socket opened with start_reading = false.
  void start_reading();

  bool send(const std::string& text, bool binary = false);

  // Texts equal to this one are read and dropped, never kept for receive(): a server's own
  // keep-alive, for a test that follows the room's texts.
  void pass_over(std::string text) { passed_over_.push_back(std::move(text)); }

  // The next text received, or nothing when the wait ends or the connection closed.
  std::optional<std::string> receive(std::chrono::milliseconds wait = 5s);

  // Whether the server closed the connection within the wait; texts received meanwhile are
  // kept for receive().
  bool closed_within(std::chrono::milliseconds wait = 5s);

  // Whether the server sent a close frame (as opposed to just closing the connection).
  bool got_close_frame() const;

  // The code and reason of the server's close frame, once one came.
  const boost::beast::websocket::close_reason& close_reason() const;

  std::size_t pending() const { return received_.size(); }

  // Sends a ping; the server's pongs are counted as reading meets them.
  bool ping();

  bool ponged_within(std::chrono::milliseconds wait = 5s);

 private:
  void run_until(const std::function<bool()>& done, std::chrono::milliseconds wait);
  void read_next();

  boost::asio::io_context context_;
  boost::beast::websocket::stream<NextLayer> socket_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> received_;
  std::vector<std::string> passed_over_;
  bool closed_ = false;
  boost::system::error_code close_error_;
  int pongs_ = 0;
};

extern template class BasicTestSocket<boost::beast::tcp_stream>;
extern template class BasicTestSocket<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

using TestSocket = BasicTestSocket<boost::beast::tcp_stream>;
using TlsTestSocket = BasicTestSocket<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

// The server's whole answer to one raw request, read until the server closes or, with
// keep-alive, until one response is complete.
struct RawAnswer {
  bool answered = false;
  boost::beast::http::response<boost::beast::http::string_body> response;
  // The header lines in the order the server wrote them, lower-cased names.
  std::vector<std::pair<std::string, std::string>> headers;
};

// `source` empty: the system picks the client's address (127.0.0.1).
RawAnswer raw_exchange(std::uint16_t port, const std::string& request,
                       std::chrono::milliseconds wait = 5s, const std::string& source = {});

// A TCP connection from `source` to the room on 127.0.0.1 that sends nothing until told to:
// one of a crowd of idle connections. Runs on the caller's io_context, from the test thread.
class IdleConnection {
 public:
  IdleConnection(boost::asio::io_context& context, std::uint16_t port, const std::string& source);

  bool connected() const { return connected_; }

  // Whether the server closed the connection within the wait, without sending anything.
  bool closed_within(std::chrono::milliseconds wait);

  // Sends bytes, maybe only part of a request.
  bool send(const std::string& bytes);

  // Sends the request and reads one answer.
  RawAnswer exchange(const std::string& request, std::chrono::milliseconds wait = 5s);

 private:
  boost::asio::io_context& context_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  bool connected_ = false;
};

// Opens a socket from another loopback address, so limits by address count against that one.
int upgrade_from(const std::string& source, std::uint16_t port, const std::string& target);

// Whether a TCP connection to the port is accepted.
bool port_accepts(std::uint16_t port);

// The opening handshake request of a socket, as a browser sends it.
std::string socket_request(const std::string& target, std::uint16_t port);

std::string plain_get(const std::string& target, std::uint16_t port);

}  // namespace koravent::lan_room::testing
