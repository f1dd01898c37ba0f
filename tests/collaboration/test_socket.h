#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/dynamic_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <type_traits>

namespace koravent::collaboration::testing {

using namespace std::chrono_literals;

// A device's WebSocket on 127.0.0.1, driven from the test thread. One read is always
// outstanding and every received text is kept, so waiting never cancels a read; every wait
// has a deadline. Over TLS (`NextLayer` an ssl_stream) it opens with a TLS handshake checked
// by the client context it is given.
template <class NextLayer>
class BasicTestSocket {
  static constexpr bool kTls = !std::is_same_v<NextLayer, boost::beast::tcp_stream>;

 public:
  // `receive_buffer` > 0 shrinks the socket's receive buffer (a slow phone).
  explicit BasicTestSocket(int receive_buffer = 0) requires(!kTls) : socket_(context_) {
    if (receive_buffer > 0) {
      auto& raw = boost::beast::get_lowest_layer(socket_).socket();
      raw.open(boost::asio::ip::tcp::v4());
      raw.set_option(boost::asio::socket_base::receive_buffer_size(receive_buffer));
    }
  }

  explicit BasicTestSocket(boost::asio::ssl::context& tls) requires kTls : socket_(context_, tls) {}

  // Opens the target; answers the handshake's HTTP status (101 when the socket is open).
  int open(std::uint16_t port, const std::string& target, bool start_reading = true) {
    namespace net = boost::asio;
    auto& raw = boost::beast::get_lowest_layer(socket_);
    boost::system::error_code error;
    bool done = false;
    raw.async_connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port),
                      [&](boost::system::error_code e) {
                        error = e;
                        done = true;
                      });
    run_until([&] { return done; }, 5s);
    if (!done || error) return 0;
    if constexpr (kTls) {
      done = false;
      socket_.next_layer().async_handshake(boost::asio::ssl::stream_base::client,
                                           [&](boost::system::error_code e) {
                                             error = e;
                                             done = true;
                                           });
      run_until([&] { return done; }, 5s);
      if (!done || error) return 0;
    }
    boost::beast::websocket::response_type response;
    done = false;
    socket_.async_handshake(response, "127.0.0.1:" + std::to_string(port), target,
                            [&](boost::system::error_code e) {
                              error = e;
                              done = true;
                            });
    run_until([&] { return done; }, 5s);
    if (!done) return 0;
    if (error) return response.result_int();
    socket_.text(true);
    if (start_reading) read_next();
    return 101;
  }

  // Starts the background read of a socket opened with start_reading = false.
  void start_reading() { read_next(); }

  bool send(const std::string& text, bool binary = false) {
    bool done = false;
    boost::system::error_code error;
    socket_.binary(binary);
    socket_.async_write(boost::asio::buffer(text), [&](boost::system::error_code e, std::size_t) {
      error = e;
      done = true;
    });
    run_until([&] { return done; }, 5s);
    socket_.text(true);
    return done && !error;
  }

  // The next text received, or nothing when the wait ends or the connection closed.
  std::optional<std::string> receive(std::chrono::milliseconds wait = 5s) {
    run_until([&] { return !received_.empty() || closed_; }, wait);
    if (received_.empty()) return std::nullopt;
    auto text = std::move(received_.front());
    received_.pop_front();
    return text;
  }

  // Whether the server closed the connection within the wait; texts received meanwhile are
  // kept for receive().
  bool closed_within(std::chrono::milliseconds wait = 5s) {
    run_until([&] { return closed_; }, wait);
    return closed_;
  }

  // Whether the server sent a close frame (as opposed to just closing the connection).
  bool got_close_frame() const { return close_error_ == boost::beast::websocket::error::closed; }

  // The code and reason of the server's close frame, once one came.
  const boost::beast::websocket::close_reason& close_reason() const { return socket_.reason(); }

  std::size_t pending() const { return received_.size(); }

  // Sends a ping; the server's pongs are counted as reading meets them.
  bool ping() {
    socket_.control_callback([this](boost::beast::websocket::frame_type kind, auto) {
      if (kind == boost::beast::websocket::frame_type::pong) ++pongs_;
    });
    bool done = false;
    boost::system::error_code error;
    socket_.async_ping({}, [&](boost::system::error_code e) {
      error = e;
      done = true;
    });
    run_until([&] { return done; }, 5s);
    return done && !error;
  }

  bool ponged_within(std::chrono::milliseconds wait = 5s) {
    run_until([&] { return pongs_ > 0 || closed_; }, wait);
    return pongs_ > 0;
  }

 private:
  template <class Done>
  void run_until(Done done, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (context_.stopped()) context_.restart();
      if (context_.run_one_until(deadline) == 0 && context_.stopped() && closed_) break;
    }
  }

  void read_next() {
    socket_.async_read(buffer_, [this](boost::system::error_code error, std::size_t) {
      if (error) {
        closed_ = true;
        close_error_ = error;
        return;
      }
      received_.push_back(boost::beast::buffers_to_string(buffer_.data()));
      buffer_.consume(buffer_.size());
      read_next();
    });
  }

  boost::asio::io_context context_;
  boost::beast::websocket::stream<NextLayer> socket_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> received_;
  bool closed_ = false;
  boost::system::error_code close_error_;
  int pongs_ = 0;
};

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

namespace detail {

// Writes the request and reads one response into `answer`.
inline void write_then_read(boost::beast::tcp_stream& stream, boost::beast::flat_buffer& buffer,
                            const std::string& request, RawAnswer& answer) {
  boost::asio::async_write(
      stream, boost::asio::buffer(request), [&](boost::system::error_code e, std::size_t) {
        if (e) return;
        boost::beast::http::async_read(stream, buffer, answer.response,
                                       [&](boost::system::error_code read_error, std::size_t) {
                                         answer.answered = !read_error;
                                       });
      });
}

inline void list_headers(RawAnswer& answer) {
  if (!answer.answered) return;
  for (const auto& field : answer.response.base()) {
    std::string name(field.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers.emplace_back(name, std::string(field.value()));
  }
}

}  // namespace detail

// `source` empty: the system picks the client's address (127.0.0.1).
inline RawAnswer raw_exchange(std::uint16_t port, const std::string& request,
                              std::chrono::milliseconds wait = 5s, const std::string& source = {}) {
  namespace net = boost::asio;
  net::io_context context;
  boost::beast::tcp_stream stream(context);
  RawAnswer answer;
  boost::beast::flat_buffer buffer;
  if (!source.empty()) {
    stream.socket().open(net::ip::tcp::v4());
    stream.socket().bind({net::ip::make_address_v4(source), 0});
  }
  stream.expires_after(wait);
  stream.async_connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port),
                       [&](boost::system::error_code error) {
                         if (!error) detail::write_then_read(stream, buffer, request, answer);
                       });
  context.run_for(wait + 1s);
  detail::list_headers(answer);
  return answer;
}

// A TCP connection from `source` to the room on 127.0.0.1 that sends nothing until told to:
// one of a crowd of idle connections. Runs on the caller's io_context, from the test thread.
class IdleConnection {
 public:
  IdleConnection(boost::asio::io_context& context, std::uint16_t port, const std::string& source)
      : context_(context), stream_(context) {
    namespace net = boost::asio;
    boost::system::error_code error;
    auto& socket = stream_.socket();
    socket.open(net::ip::tcp::v4(), error);
    if (!error) socket.bind({net::ip::make_address_v4(source), 0}, error);
    if (!error) socket.connect({net::ip::make_address_v4("127.0.0.1"), port}, error);
    connected_ = !error;
  }

  bool connected() const { return connected_; }

  // Whether the server closed the connection within the wait, without sending anything.
  bool closed_within(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const int descriptor = stream_.socket().native_handle();
    for (;;) {
      char byte = 0;
      const auto got = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
      if (got > 0) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd watched{descriptor, POLLIN | POLLRDHUP, 0};
      ::poll(&watched, 1, static_cast<int>(left.count()));
    }
  }

  // Sends bytes, maybe only part of a request.
  bool send(const std::string& bytes) {
    boost::system::error_code error;
    boost::asio::write(stream_.socket(), boost::asio::buffer(bytes), error);
    return !error;
  }

  // Sends the request and reads one answer.
  RawAnswer exchange(const std::string& request, std::chrono::milliseconds wait = 5s) {
    RawAnswer answer;
    stream_.expires_after(wait);
    detail::write_then_read(stream_, buffer_, request, answer);
    context_.restart();
    context_.run_for(wait + 1s);
    detail::list_headers(answer);
    return answer;
  }

 private:
  boost::asio::io_context& context_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  bool connected_ = false;
};

// Opens a socket from another loopback address, so limits by address count against that one.
inline int upgrade_from(const std::string& source, std::uint16_t port, const std::string& target) {
  namespace net = boost::asio;
  net::io_context context;
  boost::beast::tcp_stream stream(context);
  stream.socket().open(net::ip::tcp::v4());
  stream.socket().bind({net::ip::make_address_v4(source), 0});
  stream.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port));
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket(std::move(stream));
  boost::beast::websocket::response_type response;
  boost::system::error_code error;
  boost::beast::get_lowest_layer(socket).expires_after(5s);
  socket.handshake(response, "127.0.0.1", target, error);
  return error ? response.result_int() : 101;
}

// Whether a TCP connection to the port is accepted.
inline bool port_accepts(std::uint16_t port) {
  namespace net = boost::asio;
  net::io_context context;
  net::ip::tcp::socket socket(context);
  boost::system::error_code error;
  socket.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port), error);
  return !error;
}

// The opening handshake request of a socket, as a browser sends it.
inline std::string socket_request(const std::string& target, std::uint16_t port) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
}

inline std::string plain_get(const std::string& target, std::uint16_t port) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: close\r\n\r\n";
}

}  // namespace koravent::collaboration::testing
