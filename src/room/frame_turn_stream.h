#pragma once

#include <boost/asio/associator.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "room/client_frame_check.h"
#include "room/outgoing_frame.h"

namespace koravent::room {

namespace frame_turns {

struct Turns {
  bool frame_on_its_way = false;
  int library_writes = 0;               // begun; the library writes one thing at a time
  int held_writes = 0;                  // the library's, waiting for a frame's end
  std::function<void()> waiting_frame;  // the session's, waiting for the library's turn

  bool library_has_turn() const { return library_writes > 0 || held_writes > 0; }
};

// Completes one piece of the library's writing. The library asks for its next piece from
// inside its handler, so when none is pending afterwards its frame is over.
template <class Handler>
struct LibraryWriteDone {
  std::weak_ptr<Turns> turns;
  Handler handler;

  void operator()(boost::beast::error_code error, std::size_t written) {
    const auto shared = turns.lock();
    if (shared) --shared->library_writes;
    std::move(handler)(error, written);
    if (shared && !shared->library_has_turn() && shared->waiting_frame) {
      auto start = std::move(shared->waiting_frame);
      shared->waiting_frame = nullptr;
      start();
    }
  }
};

// Completes one read of the library once the device's bytes are checked (ClientFrameCheck).
template <class Stream, class Handler>
struct CheckedReadDone {
  Stream* stream;
  boost::asio::mutable_buffer target;
  std::size_t ready;  // a byte held back from the last read, put first
  Handler handler;

  void operator()(boost::beast::error_code error, std::size_t read) {
    stream->after_read(target, ready + read, error, std::move(handler));
  }
};

}  // namespace frame_turns

// The connection under a room socket's WebSocket, written by two: the library, with its own
// frames (the handshake's answer, pings, pongs, a close), and the session, with frames built
// once per broadcast and shared by every session. They take turns a whole frame at a time, so
// neither ever cuts into the other's frame. What the device sends is checked on its way to the
// library (ClientFrameCheck). Use it on the connection's strand only.
template <class NextLayer>
class FrameTurnStream {
 public:
  using executor_type = typename NextLayer::executor_type;

  explicit FrameTurnStream(NextLayer next)
      : next_(std::move(next)),
        library_turn_(next_.get_executor(), boost::asio::steady_timer::time_point::max()),
        turns_(std::make_shared<frame_turns::Turns>()) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  NextLayer& next_layer() noexcept { return next_; }
  const NextLayer& next_layer() const noexcept { return next_; }

  // The library reads into one buffer at a time.
  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const Buffers& buffers) {
          read_checked(*boost::asio::buffer_sequence_begin(buffers), std::move(handler));
        },
        token, buffers);
  }

  // The library's writes: one that arrives while a frame of the session is on its way waits
  // for that frame's end.
  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const Buffers& buffers) {
          if (turns_->frame_on_its_way) {
            // Held on a timer that never fires: the frame's end cancels it.
            ++turns_->held_writes;
            library_turn_.async_wait([this, turns = std::weak_ptr(turns_), buffers,
                                      handler = std::move(handler)](auto) mutable {
              const auto shared = turns.lock();
              if (!shared) {  // the stream is gone
                std::move(handler)(boost::asio::error::operation_aborted, 0);
                return;
              }
              --shared->held_writes;
              start_library_write(buffers, std::move(handler));
            });
            return;
          }
          start_library_write(buffers, std::move(handler));
        },
        token, buffers);
  }

  // Writes as much of the frame as the connection takes without waiting (all of it while the
  // device keeps up), between frames of the library only. Over TLS nothing goes this way.
  std::size_t write_frame_now(const OutgoingFrame& frame, boost::beast::error_code& error) {
    if constexpr (kPlainTcp) {
      if (turns_->library_has_turn()) return 0;
      auto& socket = next_.socket();
      if (!socket.non_blocking()) socket.non_blocking(true, error);
      const std::size_t written = error ? 0 : socket.write_some(frame.buffers(), error);
      if (error == boost::asio::error::would_block) error = {};
      return written;
    } else {
      return 0;
    }
  }

  // Writes the frame from `offset` on once the library is between frames of its own; then
  // `done(error)`, on the strand. One frame at a time; `done` keeps the stream alive.
  template <class Done>
  void async_write_frame(RoomFrame frame, std::size_t offset, Done done) {
    if (turns_->library_has_turn()) {
      turns_->waiting_frame = [this, frame = std::move(frame), offset,
                               done = std::move(done)]() mutable {
        start_frame(std::move(frame), offset, std::move(done));
      };
      return;
    }
    start_frame(std::move(frame), offset, std::move(done));
  }

 private:
  template <class Stream, class Handler>
  friend struct frame_turns::CheckedReadDone;

  template <class Handler>
  void read_checked(boost::asio::mutable_buffer target, Handler&& handler) {
    std::size_t ready = 0;
    if (held_ && target.size() > 1) {
      *static_cast<unsigned char*>(target.data()) = *held_;
      held_.reset();
      ready = 1;
    }
    next_.async_read_some(target + ready,
                          frame_turns::CheckedReadDone<FrameTurnStream, std::decay_t<Handler>>{
                              this, target, ready, std::forward<Handler>(handler)});
  }

  template <class Handler>
  void after_read(boost::asio::mutable_buffer target, std::size_t read,
                  boost::beast::error_code error, Handler&& handler) {
    auto* bytes = static_cast<unsigned char*>(target.data());
    const std::size_t passed = check_.inspect(bytes, read);
    if (passed < read) held_ = bytes[passed];
    if (passed == 0 && !error) {
      read_checked(target, std::forward<Handler>(handler));  // nothing to give yet
      return;
    }
    std::forward<Handler>(handler)(error, passed);
  }

  // Completes a frame of the session; the fan-out's writes continue on the thread that began
  // them rather than waking another.
  template <class Done>
  struct FrameDone {
    FrameTurnStream* stream;
    RoomFrame frame;  // kept until its last byte is written
    Done done;

    void operator()(boost::beast::error_code error, std::size_t) {
      stream->turns_->frame_on_its_way = false;
      // The library's held write goes before the next frame, so a steady stream of frames
      // cannot starve it.
      if (stream->turns_->held_writes > 0) stream->library_turn_.cancel();
      std::move(done)(error);
    }
    friend bool asio_handler_is_continuation(FrameDone*) { return true; }
  };

  template <class Buffers, class Handler>
  void start_library_write(const Buffers& buffers, Handler&& handler) {
    ++turns_->library_writes;
    next_.async_write_some(buffers, frame_turns::LibraryWriteDone<std::decay_t<Handler>>{
                                        turns_, std::forward<Handler>(handler)});
  }

  template <class Done>
  void start_frame(RoomFrame frame, std::size_t offset, Done done) {
    turns_->frame_on_its_way = true;
    boost::beast::buffers_suffix rest(frame->buffers());
    rest.consume(offset);
    boost::asio::async_write(frame_target(), rest,
                             FrameDone<Done>{this, std::move(frame), std::move(done)});
  }

  static constexpr bool kPlainTcp = std::is_same_v<NextLayer, boost::beast::tcp_stream>;

  // Plain TCP is written on the socket itself, past the library's timeout layer, which
  // the room does not use for writes.
  auto& frame_target() {
    if constexpr (kPlainTcp) {
      return next_.socket();
    } else {
      return next_;
    }
  }

  NextLayer next_;
  boost::asio::steady_timer library_turn_;
  std::shared_ptr<frame_turns::Turns> turns_;
  ClientFrameCheck check_;
  std::optional<unsigned char> held_;
};

// The WebSocket's closing handshake ends the connection under it.
template <class NextLayer>
void teardown(boost::beast::role_type role, FrameTurnStream<NextLayer>& stream,
              boost::beast::error_code& error) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), error);
}

template <class NextLayer, class Handler>
void async_teardown(boost::beast::role_type role, FrameTurnStream<NextLayer>& stream,
                    Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace koravent::room

// The library's handlers keep their executor, allocator and cancellation slot when wrapped.
template <template <class, class> class Associator, class Handler, class DefaultCandidate>
struct boost::asio::associator<Associator, koravent::room::frame_turns::LibraryWriteDone<Handler>,
                               DefaultCandidate> {
  using type = typename Associator<Handler, DefaultCandidate>::type;
  static type get(const koravent::room::frame_turns::LibraryWriteDone<Handler>& done) noexcept {
    return Associator<Handler, DefaultCandidate>::get(done.handler);
  }
  static auto get(const koravent::room::frame_turns::LibraryWriteDone<Handler>& done,
                  const DefaultCandidate& candidate) noexcept
      -> decltype(Associator<Handler, DefaultCandidate>::get(done.handler, candidate)) {
    return Associator<Handler, DefaultCandidate>::get(done.handler, candidate);
  }
};

template <template <class, class> class Associator, class Stream, class Handler,
          class DefaultCandidate>
struct boost::asio::associator<
    Associator, koravent::room::frame_turns::CheckedReadDone<Stream, Handler>, DefaultCandidate> {
  using Done = koravent::room::frame_turns::CheckedReadDone<Stream, Handler>;
  using type = typename Associator<Handler, DefaultCandidate>::type;
  static type get(const Done& done) noexcept {
    return Associator<Handler, DefaultCandidate>::get(done.handler);
  }
  static auto get(const Done& done, const DefaultCandidate& candidate) noexcept
      -> decltype(Associator<Handler, DefaultCandidate>::get(done.handler, candidate)) {
    return Associator<Handler, DefaultCandidate>::get(done.handler, candidate);
  }
};
