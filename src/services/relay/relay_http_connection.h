#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <memory>
#include <optional>

#include "room/room_connections.h"
#include "services/relay/relay_routes.h"

namespace koravent::relay {

// Bodies the relay reads at most (an invitation's).
inline constexpr std::size_t kRelayBodyLimit = 4 * 1024;

// One HTTP/1.1 connection to the relay: reads requests (header at most 8 KiB, the first byte
// within the first-byte deadline and the whole header within 15 s, a body of at most 4 KiB),
// answers them through the routes, keeps the connection alive between requests, and hands a
// socket upgrade over to a socket session. While an answer is awaited (the account service's
// word) it reads nothing more; an answer that does not come within 15 s is a 503. All of its
// work runs on the connection's strand.
class RelayHttpConnection : public room::RoomConnections::Member,
                            public std::enable_shared_from_this<RelayHttpConnection> {
 public:
  RelayHttpConnection(boost::asio::ip::tcp::socket socket,
                      std::shared_ptr<const RelayRouteContext> context,
                      std::shared_ptr<room::RoomConnections> connections,
                      std::chrono::milliseconds first_byte_deadline);
  ~RelayHttpConnection() override;

  void start();
  void shut_down() override;

 private:
  void read_request();
  void read_header();
  void on_request(boost::beast::error_code error);
  void await_answer();
  void on_answer(RelayAnswer answer);
  void upgrade(RelayUpgrade upgrade);
  void on_written(bool keep_alive, boost::beast::error_code error);
  void close();

  // Kept apart from the stream, which moves to the socket session on an upgrade.
  boost::asio::any_io_executor executor_;
  boost::beast::tcp_stream stream_;
  std::shared_ptr<const RelayRouteContext> context_;
  std::shared_ptr<room::RoomConnections> connections_;
  std::chrono::milliseconds first_byte_deadline_;
  boost::asio::steady_timer answer_deadline_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  // The request being answered, headers only.
  std::optional<room::RoomRequest> request_;
  std::optional<room::RoomResponse> response_;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace koravent::relay
