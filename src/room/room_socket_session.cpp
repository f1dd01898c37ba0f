#include "room/room_socket_session.h"

#include <boost/asio/defer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "server/failure_hook.h"

namespace koravent::room {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;

// A device gets this long to take the revocation notice before its connection closes anyway.
constexpr std::chrono::seconds kRevocationGrace{2};

}  // namespace

template <class NextLayer>
BasicRoomSocketSession<NextLayer>::BasicRoomSocketSession(
    NextLayer stream, std::shared_ptr<RoomFrameHandler> handler, RoomFeed feed, SocketUpgrade link,
    std::shared_ptr<server::ConnectionRegistry> connections)
    : socket_(std::move(stream)),
      handler_(std::move(handler)),
      feed_(std::move(feed)),
      connections_(std::move(connections)),
      revocation_deadline_(socket_.get_executor()) {
  connection_.role_token = std::move(link.token);
  connection_.role = std::move(link.role);
}

// Also when a handler threw and the session ended without end().
template <class NextLayer>
BasicRoomSocketSession<NextLayer>::~BasicRoomSocketSession() {
  connections_->remove(this);
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::accept(const RoomRequest& request) {
  connection_.control = std::weak_ptr<RevocableConnection>(this->shared_from_this());

  beast::get_lowest_layer(socket_).expires_never();
  // Keep-alive pings go out after 30 s of silence; a device silent for 60 s is gone.
  websocket::stream_base::timeout timeouts;
  timeouts.handshake_timeout = std::chrono::seconds(15);
  timeouts.idle_timeout = std::chrono::seconds(60);
  timeouts.keep_alive_pings = true;
  socket_.set_option(timeouts);
  // No library limit: the session counts each message's bytes itself and ends an oversized
  // one silently, where the library would send a close frame first.
  socket_.read_message_max(0);
  socket_.auto_fragment(false);
  socket_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(beast::http::field::server, "Koravent");
  }));

  subscribe();
  socket_.async_accept(request, [self = this->shared_from_this()](beast::error_code error) {
    server::run_guarded([&] {
      if (error) {
        self->end();
      } else {
        self->start();
      }
    });
  });
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::subscribe() {
  // Deferred: a wake from the room's own threads runs on the sending thread once its handler
  // is done, instead of waking another thread for every device.
  auto wake = [weak = this->weak_from_this(), executor = socket_.get_executor()] {
    net::defer(executor, [weak] {
      server::run_guarded([&] {
        if (auto self = weak.lock()) self->pump();
      });
    });
  };
  // Copying the queue and subscribing under the queue's lock: a frame being queued and
  // broadcast meanwhile reaches this device exactly once, by replay or by broadcast. Done
  // before the handshake is answered, so nothing sent after the device sees its socket open
  // can pass it by.
  {
    const auto queue = feed_.pending_queue->lock();
    if (queue) replay_.assign(queue->begin(), queue->end());
    receiver_ = feed_.room_broadcast->subscribe(feed_.reader, std::move(wake));
  }
  connection_.receiver = receiver_.get();
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::start() {
  if (ended_) return;
  open_ = true;
  pump();
  read_more();
}

// A message is read up to one byte past the handler's limit, which tells it is too large;
// binary messages are not part of the protocol and are read and dropped in pieces of that size.
template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::read_more() {
  const std::size_t piece = handler_->frame_limit() + 1;
  const std::size_t room = message_.size() < piece ? piece - message_.size() : 1;
  socket_.async_read_some(message_, room,
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                            server::run_guarded([&] { self->on_read(error); });
                          });
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::on_read(beast::error_code error) {
  if (ended_) return;
  if (error) {
    end();
    return;
  }
  if (!socket_.got_text()) {
    message_.consume(message_.size());
    read_more();
    return;
  }
  if (message_.size() > handler_->frame_limit()) {
    end();
    return;
  }
  if (!socket_.is_message_done()) {
    read_more();
    return;
  }
  auto text = std::make_shared<const std::string>(beast::buffers_to_string(message_.data()));
  message_.consume(message_.size());
  if (message_.capacity() > 4096) message_.shrink_to_fit();
  if (handler_->handle_text_frame(connection_, text) == FrameOutcome::EndConnection) {
    end();
    return;
  }
  read_more();
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::pump() {
  if (ended_ || !open_ || !receiver_) return;
  if (sending_) {
    // Woken during a send: only falling behind matters, and it ends the connection now
    // rather than when a send to a stalled device would complete.
    if (receiver_->fell_behind()) end();
    return;
  }
  auto& stream = socket_.next_layer();
  // Ends with the unread frames: at most the replay (the pending queue) and what the receiver
  // holds within the room's RoomBacklogLimits.
  while (RoomFrame next = next_frame()) {
    // The frame as the broadcast built it, written as it is: no copy, one write, at once
    // when the device keeps up.
    beast::error_code error;
    const std::size_t written = stream.write_frame_now(*next, error);
    if (error || written == next->size()) {
      if (!after_frame(*next, error)) return;
      continue;
    }
    sending_ = next;
    stream.async_write_frame(std::move(next), written,
                             [self = this->shared_from_this()](beast::error_code error) {
                               server::run_guarded([&] { self->on_written(error); });
                             });
    return;
  }
}

template <class NextLayer>
RoomFrame BasicRoomSocketSession<NextLayer>::next_frame() {
  if (!replay_.empty()) {
    auto text = std::move(replay_.front());
    replay_.pop_front();
    return make_room_frame(std::move(text));
  }
  auto taken = receiver_->take();
  if (taken.next == RoomBroadcast::Next::Empty) return nullptr;
  if (taken.next != RoomBroadcast::Next::Text) {
    // Behind for real, or closed: without the missed texts the device would show a frozen
    // room, and the join page does not reconnect by itself, so the connection ends.
    end();
    return nullptr;
  }
  return std::move(taken.frame);
}

template <class NextLayer>
bool BasicRoomSocketSession<NextLayer>::after_frame(const OutgoingFrame& written,
                                                    beast::error_code error) {
  if (error || (close_after_ && written.text() == close_after_)) {
    end();
    return false;
  }
  return true;
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::on_written(beast::error_code error) {
  const RoomFrame written = std::move(sending_);
  sending_.reset();
  if (ended_) return;
  if (after_frame(*written, error)) pump();
}

// Also while it closes with a close frame: the place is wanted now.
template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::shut_down() {
  net::post(socket_.get_executor(), [self = this->shared_from_this()] {
    server::run_guarded([&] { self->end(/*at_once=*/true); });
  });
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::end_after_notice(RoomText notice) {
  net::post(socket_.get_executor(), [self = this->shared_from_this(), notice = std::move(notice)] {
    server::run_guarded([&] { self->finish_after(notice); });
  });
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::close_after_notice(RoomText notice, SocketClose close) {
  net::post(socket_.get_executor(),
            [self = this->shared_from_this(), notice = std::move(notice), close] {
              server::run_guarded([&] {
                if (!self->ended_) self->close_with_ = close;
                self->finish_after(notice);
              });
            });
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::finish_after(RoomText notice) {
  if (ended_) return;
  const bool still_to_send =
      (sending_ && sending_->text() == notice) || (receiver_ && receiver_->holds(notice));
  if (!still_to_send) {
    end();
    return;
  }
  close_after_ = notice;
  revocation_deadline_.expires_after(kRevocationGrace);
  revocation_deadline_.async_wait([self = this->shared_from_this()](beast::error_code error) {
    server::run_guarded([&] {
      if (!error) self->end();
    });
  });
}

template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::end(bool at_once) {
  if (!ended_) {
    ended_ = true;
    if (receiver_) receiver_->close();
    handler_->end_connection(connection_);
    revocation_deadline_.cancel();
    replay_.clear();
    if (close_with_ && open_ && !at_once) {
      // Told why: the close frame goes, and the connection waits a moment for the device's
      // answer, as a refused socket does.
      connections_->refused(this);
      websocket::close_reason reason;
      reason.code = close_with_->code;
      reason.reason.assign(close_with_->reason.data(), close_with_->reason.size());
      socket_.async_close(reason, [self = this->shared_from_this()](beast::error_code) {
        server::run_guarded([&] { self->close_connection(); });
      });
      revocation_deadline_.expires_after(kRevocationGrace);
      revocation_deadline_.async_wait([self = this->shared_from_this()](beast::error_code error) {
        server::run_guarded([&] {
          if (!error) self->close_connection();
        });
      });
      return;
    }
  }
  if (at_once || !close_with_ || !open_) close_connection();
}

// Otherwise the connection closes without a close frame: the LAN room never tells a device why.
template <class NextLayer>
void BasicRoomSocketSession<NextLayer>::close_connection() {
  if (closed_) return;
  closed_ = true;
  revocation_deadline_.cancel();
  connections_->remove(this);
  beast::get_lowest_layer(socket_).close();
}

template class BasicRoomSocketSession<beast::tcp_stream>;
template class BasicRoomSocketSession<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace koravent::room
