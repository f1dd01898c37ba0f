/*
 * Sends a single blocking HTTP request over loopback and returns the reply as plain values, so
 * that tests needn't handle Beast types. Each call has its own io_context and connection and
 * shares no state, so several threads may call it at once. Network errors are thrown as
 * exceptions.
 */
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/json/parse.hpp>
#include <chrono>
#include <map>
#include <string>

namespace koravent::accounts::testing {

struct Answer {
  unsigned status = 0;
  std::string body;
  std::map<std::string, std::string> headers;

  // Parses anew at each call and throws when the body isn't JSON, an empty one included.
  boost::json::value json() const { return boost::json::parse(body); }
};

// One request to 127.0.0.1:port on its own connection, from `source` when given (another
// loopback address, such as 127.0.0.2, for a second client).
inline Answer send(unsigned short port, boost::beast::http::verb method, const std::string& target,
                   const std::string& body = "", std::map<std::string, std::string> headers = {},
                   const std::string& source = "") {
  namespace http = boost::beast::http;
  boost::asio::io_context io;
  boost::beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(30));
  if (!source.empty()) {
    // A socket must be open before it can be bound. Port 0 lets the system choose a free one.
    stream.socket().open(boost::asio::ip::tcp::v4());
    stream.socket().bind({boost::asio::ip::make_address(source), 0});
  }
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) request.set(name, value);
  if (!body.empty()) request.set(http::field::content_type, "application/json");
  request.body() = body;
  // Sets Content-Length from the body, so it must follow the assignment above.
  request.prepare_payload();
  http::write(stream, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  Answer answer{response.result_int(), response.body(), {}};
  for (const auto& field : response) {
    // Names keep the spelling the server sent, and lookups are case-sensitive; of repeated headers
    // the last one stays.
    answer.headers[std::string(field.name_string())] = std::string(field.value());
  }
  return answer;
}

}  // namespace koravent::accounts::testing
