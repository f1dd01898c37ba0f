#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstdint>
#include <memory>
#include <optional>

#include "collaboration/room_routes.h"
#include "collaboration/room_server_state.h"
#include "collaboration/shared_room.h"

namespace koravent::collaboration {

// One HTTP/1.1 connection to a room's server: reads requests (headers only, at most 8 KiB,
// the first byte within the first-byte deadline and the whole header within 15 s; a request
// with a body ends the connection), answers them through the routes, keeps the connection
// alive between requests, and hands a socket upgrade over to a socket session. All of its
// work runs on the connection's strand.
class RoomHttpConnection : public RoomConnections::Member,
                           public std::enable_shared_from_this<RoomHttpConnection> {
 public:
  RoomHttpConnection(boost::asio::ip::tcp::socket socket, std::uint32_t source,
                     RoomServerState state, std::shared_ptr<RoomConnections> connections,
                     std::chrono::milliseconds first_byte_deadline);
  ~RoomHttpConnection() override;

  void start();
  void shut_down() override;

 private:
  void read_request();
  void read_header();
  void on_request(boost::beast::error_code error);
  void on_written(bool keep_alive, boost::beast::error_code error);
  void close();

  // Kept apart from the stream, which moves to the socket session on an upgrade.
  boost::asio::any_io_executor executor_;
  boost::beast::tcp_stream stream_;
  std::uint32_t source_;
  RoomServerState state_;
  std::shared_ptr<RoomConnections> connections_;
  std::chrono::milliseconds first_byte_deadline_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  std::optional<RoomResponse> response_;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace koravent::collaboration
