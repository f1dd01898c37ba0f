#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <optional>

#include "room/frame_turn_stream.h"
#include "room/room_frame_handler.h"
#include "room/room_http.h"
#include "server/connection_registry.h"

namespace koravent::room {

// One device's WebSocket connection to the room. It replays the pending queue, forwards the
// room's broadcast texts meant for the device, and reads the device's frames one by one. It
// ends, closing the connection without a word, on a read error or the end of the stream, a
// frame over the size limit, the frame budget, a frame with a second device id, a failed send,
// the device's writer falling behind for real (RoomBacklogLimits), or the room's stop; once its
// revocation notice has gone out, when its device is revoked or speaks while barred; and a
// server that says why (close_after_notice) closes it with a close frame, and meanwhile it is
// the first to give its place up. What a frame means is the server's frame handler's business.
// All of its work runs on the connection's strand. `NextLayer` is the connection under the
// WebSocket: plain TCP, or TLS over TCP with its handshake already done.
template <class NextLayer>
class BasicRoomSocketSession
    : public server::ConnectionRegistry::Member,
      public RevocableConnection,
      public std::enable_shared_from_this<BasicRoomSocketSession<NextLayer>> {
 public:
  // The upgraded request is answered by accept(); the stream's executor must be a strand.
  BasicRoomSocketSession(NextLayer stream, std::shared_ptr<RoomFrameHandler> handler, RoomFeed feed,
                         SocketUpgrade link,
                         std::shared_ptr<server::ConnectionRegistry> connections);
  ~BasicRoomSocketSession() override;

  // Completes the opening handshake, then starts the session. Call on the stream's strand,
  // once the session has taken the upgraded connection's place among the room's connections.
  void accept(const RoomRequest& request);

  void shut_down() override;
  void end_after_notice(RoomText notice) override;
  void close_after_notice(RoomText notice, SocketClose close) override;

 private:
  using Socket = boost::beast::websocket::stream<FrameTurnStream<NextLayer>, false>;

  void subscribe();
  void start();
  void read_more();
  void on_read(boost::beast::error_code error);
  void pump();
  // The next frame to write, or null: none yet, or the connection ended.
  RoomFrame next_frame();
  // Whether writing goes on after a frame's write.
  bool after_frame(const OutgoingFrame& written, boost::beast::error_code error);
  void on_written(boost::beast::error_code error);
  void finish_after(RoomText notice);
  // Ends the session; with a close to send, the connection closes after its closing
  // handshake (or its deadline), unless `at_once`.
  void end(bool at_once = false);
  void close_connection();

  Socket socket_;
  std::shared_ptr<RoomFrameHandler> handler_;
  RoomFeed feed_;
  RoomConnection connection_;
  std::shared_ptr<server::ConnectionRegistry> connections_;
  std::shared_ptr<RoomBroadcast::Receiver> receiver_;
  std::deque<RoomText> replay_;
  boost::beast::flat_buffer message_;
  RoomFrame sending_;                      // the frame being written, if any
  RoomText close_after_;                   // revocation: end once this text has been written
  std::optional<SocketClose> close_with_;  // the close frame it ends with, if any
  boost::asio::steady_timer revocation_deadline_;
  bool open_ = false;  // the handshake is done: texts may go out
  bool ended_ = false;
  bool closed_ = false;  // the connection is closed
};

// The definitions live in the .cpp, built for these two streams only.
extern template class BasicRoomSocketSession<boost::beast::tcp_stream>;
extern template class BasicRoomSocketSession<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

using RoomSocketSession = BasicRoomSocketSession<boost::beast::tcp_stream>;
using TlsRoomSocketSession =
    BasicRoomSocketSession<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

}  // namespace koravent::room
