/*
 * Acts as the client side of loopback connections to a server: WebSockets, plain or over TLS, raw
 * HTTP exchanges and connections that stay idle. The WebSocket class starts asynchronous
 * operations on its own io_context, and their handlers run only while one of its methods waits in
 * run_until. Its background read chain fills a queue that receive empties, and records the error
 * that ended it. The raw exchanges chain a write and a read, then run a context under a time
 * limit.
 */
#include "test_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/dynamic_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>
#include <cerrno>

namespace koravent::lan_room::testing {

namespace net = boost::asio;
namespace beast = boost::beast;

template <class NextLayer>
BasicTestSocket<NextLayer>::BasicTestSocket(int receive_buffer) requires(!kTls)
    : socket_(context_) {
  // The buffer size has to be set before the connection is made for the advertised TCP window to
  // follow it, so the socket is opened here. With 0 it stays closed and the connect in open()
  // opens it.
  if (receive_buffer > 0) {
    auto& raw = beast::get_lowest_layer(socket_).socket();
    raw.open(net::ip::tcp::v4());
    raw.set_option(net::socket_base::receive_buffer_size(receive_buffer));
  }
}

template <class NextLayer>
BasicTestSocket<NextLayer>::BasicTestSocket(net::ssl::context& tls) requires(kTls)
    : socket_(context_, tls) {}

template <class NextLayer>
BasicTestSocket<NextLayer>::~BasicTestSocket() = default;

template <class NextLayer>
int BasicTestSocket<NextLayer>::open(std::uint16_t port, const std::string& target,
                                     bool start_reading) {
  auto& raw = beast::get_lowest_layer(socket_);
  boost::system::error_code error;
  bool done = false;
  raw.async_connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port),
                    [&](boost::system::error_code e) {
                      error = e;
                      done = true;
                    });
  run_until([&] { return done; }, 5s);
  // 0 is not an HTTP status, so it marks a failure before any answer, such as a refused
  // connection.
  if (!done || error) return 0;
  if constexpr (kTls) {
    done = false;
    socket_.next_layer().async_handshake(net::ssl::stream_base::client,
                                         [&](boost::system::error_code e) {
                                           error = e;
                                           done = true;
                                         });
    run_until([&] { return done; }, 5s);
    if (!done || error) return 0;
  }
  beast::websocket::response_type response;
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
  // Until a read is running, arriving data stays in the socket's buffers and neither closes nor
  // pongs are noticed.
  if (start_reading) read_next();
  return 101;
}

template <class NextLayer>
void BasicTestSocket<NextLayer>::start_reading() {
  // Call this once, and only after open() with start_reading = false: Beast allows a single
  // outstanding read per stream, and read_next keeps itself going.
  read_next();
}

template <class NextLayer>
bool BasicTestSocket<NextLayer>::send(const std::string& text, bool binary) {
  bool done = false;
  boost::system::error_code error;
  socket_.binary(binary);
  socket_.async_write(net::buffer(text), [&](boost::system::error_code e, std::size_t) {
    error = e;
    done = true;
  });
  run_until([&] { return done; }, 5s);
  socket_.text(true);
  return done && !error;
}

template <class NextLayer>
std::optional<std::string> BasicTestSocket<NextLayer>::receive(std::chrono::milliseconds wait) {
  run_until([&] { return !received_.empty() || closed_; }, wait);
  // Texts read before a close are still handed out one by one; nullopt comes only once the queue
  // is empty.
  if (received_.empty()) return std::nullopt;
  auto text = std::move(received_.front());
  received_.pop_front();
  return text;
}

template <class NextLayer>
bool BasicTestSocket<NextLayer>::closed_within(std::chrono::milliseconds wait) {
  run_until([&] { return closed_; }, wait);
  return closed_;
}

template <class NextLayer>
bool BasicTestSocket<NextLayer>::got_close_frame() const {
  // Beast ends a read with error::closed only after a close frame; a bare TCP end gives another
  // error. Before any read has failed, close_error_ is empty and this is false.
  return close_error_ == beast::websocket::error::closed;
}

template <class NextLayer>
const beast::websocket::close_reason& BasicTestSocket<NextLayer>::close_reason() const {
  return socket_.reason();
}

template <class NextLayer>
bool BasicTestSocket<NextLayer>::ping() {
  // Beast calls this from within a read, so pongs are counted only while the read chain runs.
  socket_.control_callback([this](beast::websocket::frame_type kind, auto) {
    if (kind == beast::websocket::frame_type::pong) ++pongs_;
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

template <class NextLayer>
bool BasicTestSocket<NextLayer>::ponged_within(std::chrono::milliseconds wait) {
  run_until([&] { return pongs_ > 0 || closed_; }, wait);
  return pongs_ > 0;
}

template <class NextLayer>
void BasicTestSocket<NextLayer>::run_until(const std::function<bool()>& done,
                                           std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // A context that ran out of handlers is stopped, and would return at once without running new
    // ones until restarted.
    if (context_.stopped()) context_.restart();
    // Nothing ran, no work is left and the read chain has ended, so no handler can still make the
    // condition true.
    if (context_.run_one_until(deadline) == 0 && context_.stopped() && closed_) break;
  }
}

template <class NextLayer>
void BasicTestSocket<NextLayer>::read_next() {
  socket_.async_read(buffer_, [this](boost::system::error_code error, std::size_t) {
    if (error) {
      closed_ = true;
      close_error_ = error;
      return;
    }
    auto text = beast::buffers_to_string(buffer_.data());
    // Beast appends to this member buffer: without the consume, "a" followed by "b" would arrive
    // as "ab".
    buffer_.consume(buffer_.size());
    if (std::find(passed_over_.begin(), passed_over_.end(), text) == passed_over_.end()) {
      received_.push_back(std::move(text));
    }
    read_next();
  });
}

// The header declares these two as extern templates, so a further stream type needs its own line
// here to link.
template class BasicTestSocket<beast::tcp_stream>;
template class BasicTestSocket<beast::ssl_stream<beast::tcp_stream>>;

namespace {

// Writes the request and reads one response into `answer`.
void write_then_read(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                     const std::string& request, RawAnswer& answer) {
  // The operations keep references to all four arguments, so these must live until the context has
  // run them. `answered` stays false if the write or the read fails.
  net::async_write(stream, net::buffer(request), [&](boost::system::error_code e, std::size_t) {
    if (e) return;
    beast::http::async_read(
        stream, buffer, answer.response,
        [&](boost::system::error_code read_error, std::size_t) { answer.answered = !read_error; });
  });
}

void list_headers(RawAnswer& answer) {
  if (!answer.answered) return;
  for (const auto& field : answer.response.base()) {
    std::string name(field.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers.emplace_back(name, std::string(field.value()));
  }
}

}  // namespace

RawAnswer raw_exchange(std::uint16_t port, const std::string& request,
                       std::chrono::milliseconds wait, const std::string& source) {
  net::io_context context;
  beast::tcp_stream stream(context);
  RawAnswer answer;
  beast::flat_buffer buffer;
  if (!source.empty()) {
    stream.socket().open(net::ip::tcp::v4());
    stream.socket().bind({net::ip::make_address_v4(source), 0});
  }
  stream.expires_after(wait);
  stream.async_connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port),
                       [&](boost::system::error_code error) {
                         if (!error) write_then_read(stream, buffer, request, answer);
                       });
  // The limit set above covers connect, write and read together. The extra second lets it fire and
  // its handler finish first: with 5s, operations expire at 5s and the run ends by 6s, or sooner
  // once no work is left.
  context.run_for(wait + 1s);
  list_headers(answer);
  return answer;
}

IdleConnection::IdleConnection(net::io_context& context, std::uint16_t port,
                               const std::string& source)
    : context_(context), stream_(context) {
  boost::system::error_code error;
  auto& socket = stream_.socket();
  socket.open(net::ip::tcp::v4(), error);
  // Each step runs only if the one before succeeded. `source` must be an IPv4 address here; an
  // empty one makes make_address_v4 throw.
  if (!error) socket.bind({net::ip::make_address_v4(source), 0}, error);
  if (!error) socket.connect({net::ip::make_address_v4("127.0.0.1"), port}, error);
  connected_ = !error;
}

bool IdleConnection::closed_within(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const int descriptor = stream_.socket().native_handle();
  for (;;) {
    char byte = 0;
    // Peeking leaves an arrived byte for a later exchange() to read, and the call does not block.
    const auto got = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // 0 is the peer's orderly end; errors such as ECONNRESET count as closed too. EAGAIN only
    // means nothing has come yet.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    if (got > 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Less than a millisecond rounds down to 0 and ends the wait, but even a wait of 0 gets one
    // check.
    if (left.count() <= 0) return false;
    pollfd watched{descriptor, POLLIN | POLLRDHUP, 0};
    ::poll(&watched, 1, static_cast<int>(left.count()));
  }
}

bool IdleConnection::send(const std::string& bytes) {
  boost::system::error_code error;
  net::write(stream_.socket(), net::buffer(bytes), error);
  return !error;
}

RawAnswer IdleConnection::exchange(const std::string& request, std::chrono::milliseconds wait) {
  RawAnswer answer;
  stream_.expires_after(wait);
  write_then_read(stream_, buffer_, request, answer);
  // An earlier exchange may have left the shared context stopped, in which case run_for would
  // return without running anything.
  context_.restart();
  context_.run_for(wait + 1s);
  list_headers(answer);
  return answer;
}

int upgrade_from(const std::string& source, std::uint16_t port, const std::string& target) {
  net::io_context context;
  beast::tcp_stream stream(context);
  stream.socket().open(net::ip::tcp::v4());
  stream.socket().bind({net::ip::make_address_v4(source), 0});
  stream.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port));
  beast::websocket::stream<beast::tcp_stream> socket(std::move(stream));
  beast::websocket::response_type response;
  boost::system::error_code error;
  beast::get_lowest_layer(socket).expires_after(5s);
  socket.handshake(response, "127.0.0.1", target, error);
  return error ? response.result_int() : 101;
}

bool port_accepts(std::uint16_t port) {
  net::io_context context;
  net::ip::tcp::socket socket(context);
  boost::system::error_code error;
  socket.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port), error);
  return !error;
}

std::string socket_request(const std::string& target, std::uint16_t port) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
}

std::string plain_get(const std::string& target, std::uint16_t port) {
  // "Connection: close" asks the server to end the connection after this one answer.
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: close\r\n\r\n";
}

}  // namespace koravent::lan_room::testing
