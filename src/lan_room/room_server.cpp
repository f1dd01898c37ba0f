#include "lan_room/room_server.h"

#include "lan_room/room_http_connection.h"

namespace koravent::lan_room {

namespace net = boost::asio;
using net::ip::tcp;

RoomServer::RoomServer(RoomServerState state, ConnectionLimits limits)
    : state_(std::make_shared<const RoomServerState>(std::move(state))),
      limits_(limits),
      connections_(std::make_shared<ConnectionRegistry>(limits)) {}

std::shared_ptr<RoomServer> RoomServer::start(net::any_io_executor executor, tcp::acceptor listener,
                                              RoomServerState state, ConnectionLimits limits) {
  auto server = std::make_shared<RoomServer>(std::move(state), limits);
  // Weakly: the server owns the loop, and the stop signal alone keeps the server.
  server->accept_loop_ =
      AcceptLoop::start(std::move(executor), std::move(listener),
                        [weak = std::weak_ptr<RoomServer>(server)](tcp::socket socket) {
                          if (auto self = weak.lock()) self->serve(std::move(socket));
                        });
  return server;
}

void RoomServer::serve(tcp::socket socket) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error || !peer.address().is_v4()) return;  // the socket closes as it goes
  socket.set_option(tcp::no_delay(true), error);
  auto connection = std::make_shared<RoomHttpConnection>(std::move(socket), peer.address(), state_,
                                                         connections_, limits_.first_byte_deadline);
  // Refused (a limit, or the room is stopping): the connection closes unused as it goes.
  if (connections_->admit(connection, peer.address())) connection->start();
}

void RoomServer::shut_down() {
  accept_loop_->close();
  connections_->shut_down_all();
}

RoomStopSignal& RoomStopSignal::operator=(RoomStopSignal&& other) noexcept {
  if (this != &other) {
    fire();
    server_ = std::move(other.server_);
  }
  return *this;
}

void RoomStopSignal::fire() {
  if (server_) server_->shut_down();
  server_.reset();
}

}  // namespace koravent::lan_room
