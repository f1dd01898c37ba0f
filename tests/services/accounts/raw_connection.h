#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/loopback_client.h"

namespace koravent::accounts::testing {

inline constexpr std::size_t kMiB = 1024 * 1024;
inline constexpr const char* kSignIn = "/auth/v1/token?grant_type=password";
inline constexpr const char* kUpload =
    "/rest/v1/programmes?on_conflict=organisation_id%2Cclient_id";

// A page of the browser tests: it reads a refusal's message only with CORS headers.
inline constexpr const char* kTestOrigin = "http://127.0.0.1:4173";

// A request's header written by hand, its body framed by `framing` (a header line).
inline std::string header_framed(const std::string& method_and_target, const std::string& framing,
                                 const std::string& access_token,
                                 const std::string& key = kPublicKey) {
  std::string header =
      method_and_target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + kTestOrigin +
      "\r\napikey: " + key + "\r\nContent-Type: application/json\r\n" + framing + "\r\n";
  if (!access_token.empty()) header += "Authorization: Bearer " + access_token + "\r\n";
  return header + "\r\n";
}

// Declaring a body of `length` bytes.
inline std::string header_of(const std::string& method_and_target, std::size_t length,
                             const std::string& access_token = "",
                             const std::string& key = kPublicKey) {
  return header_framed(method_and_target, "Content-Length: " + std::to_string(length), access_token,
                       key);
}

// A body of unknown length, sent in chunks.
inline std::string chunked_header_of(const std::string& method_and_target,
                                     const std::string& access_token = "") {
  return header_framed(method_and_target, "Transfer-Encoding: chunked", access_token);
}

// One chunk of a chunked body: its size in hexadecimal, then its bytes.
inline std::string chunk_of(std::size_t size) {
  std::ostringstream hex;
  hex << std::hex << size;
  return hex.str() + "\r\n" + std::string(size, ' ') + "\r\n";
}

// A JSON text of exactly `size` bytes: one long string in an array.
inline std::string json_of_size(std::size_t size) {
  return "[\"" + std::string(size - 4, 'x') + "\"]";
}

// A connection from `source` (a loopback address) that sends what the test writes and waits;
// the test reads its answer or holds it open.
class RawConnection {
 public:
  RawConnection(boost::asio::io_context& io, unsigned short port,
                const std::string& source = "127.0.0.1")
      : stream_(io) {
    namespace net = boost::asio;
    const auto from = net::ip::make_address(source);
    stream_.socket().open(from.is_v6() ? net::ip::tcp::v6() : net::ip::tcp::v4());
    stream_.socket().bind({from, 0});
    stream_.socket().connect({net::ip::make_address(from.is_v6() ? "::1" : "127.0.0.1"), port});
  }

  void send(const std::string& bytes) {
    boost::asio::write(stream_.socket(), boost::asio::buffer(bytes));
  }
  // As send(), but a service that has closed the connection is no failure.
  bool try_send(const std::string& bytes) {
    boost::beast::error_code error;
    boost::asio::write(stream_.socket(), boost::asio::buffer(bytes), error);
    return !error;
  }

  // The answer, read within `wait`; none when the connection ended first.
  std::optional<Answer> answer(std::chrono::seconds wait = std::chrono::seconds(10)) {
    namespace http = boost::beast::http;
    stream_.expires_after(wait);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    boost::beast::error_code error;
    http::read(stream_, buffer, response, error);
    if (error) return std::nullopt;
    Answer answer{response.result_int(), response.body(), {}};
    for (const auto& field : response) {
      answer.headers[std::string(field.name_string())] = std::string(field.value());
    }
    return answer;
  }

  // True once an answer has begun to arrive.
  bool answered() { return stream_.socket().available() > 0; }

  // True once the service has closed it.
  bool closed() {
    namespace net = boost::asio;
    auto& socket = stream_.socket();
    socket.non_blocking(true);
    char byte;
    boost::beast::error_code error;
    socket.read_some(net::buffer(&byte, 1), error);
    return error && error != net::error::would_block;
  }

 private:
  boost::beast::tcp_stream stream_;
};

}  // namespace koravent::accounts::testing
