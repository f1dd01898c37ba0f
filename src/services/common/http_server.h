#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace koravent::services {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Called once per request with the peer's address; `reply` may be called from any thread, once.
using Reply = std::function<void(HttpResponse)>;
using RequestHandler =
    std::function<void(HttpRequest request, std::string remote_address, Reply reply)>;

struct HttpServerLimits {
  std::size_t header_limit = 16 * 1024;
  std::size_t body_limit = 8 * 1024 * 1024;
  std::chrono::seconds read_deadline{30};
};

// A plain HTTP/1.1 server on one endpoint: reads each request whole within its limits, hands it
// to the handler and writes the reply, keeping the connection alive between requests. A request
// over a limit gets 413 or 431 and the connection ends.
class HttpServer {
 public:
  HttpServer(boost::asio::any_io_executor executor, boost::asio::ip::tcp::endpoint endpoint,
             RequestHandler handler, HttpServerLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // Stops accepting; open connections end after their current request.
  void stop();

 private:
  struct Listener;
  std::shared_ptr<Listener> listener_;
};

// A JSON answer with the given status.
HttpResponse json_response(unsigned status, std::string body, unsigned version = 11);

}  // namespace koravent::services
