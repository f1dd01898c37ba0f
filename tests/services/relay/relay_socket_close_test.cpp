// How the relay closes a room's sockets: with a close frame when the room ends, and with 1002
// (protocol error) for frames the WebSocket protocol forbids.
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace net = boost::asio;

// A socket of the link opened by hand, so the test can send bytes no WebSocket library writes.
// It reads the relay's frames until its close frame and answers that close's code (0 when the
// connection ended without one, or nothing came within the wait).
class RawSocket {
 public:
  RawSocket(std::uint16_t port, const std::string& token) : socket_(context_) {
    net::connect(socket_,
                 std::vector<net::ip::tcp::endpoint>{{net::ip::make_address("127.0.0.1"), port}});
    net::write(socket_, net::buffer(socket_request("/ws/" + token, port)));
    boost::system::error_code error;
    const auto header_end =
        net::read_until(socket_, net::dynamic_buffer(buffer_), "\r\n\r\n", error);
    opened_ = !error && buffer_.substr(0, 12) == "HTTP/1.1 101";
    buffer_.erase(0, header_end);
  }

  bool opened() const { return opened_; }

  void send(const std::vector<unsigned char>& bytes) {
    boost::system::error_code ignored;
    net::write(socket_, net::buffer(bytes), ignored);
  }

  unsigned close_code(std::chrono::milliseconds wait = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto code = next_close()) return *code;
      char chunk[4096];
      socket_.non_blocking(true);
      boost::system::error_code error;
      const std::size_t read = socket_.read_some(net::buffer(chunk), error);
      if (error == net::error::would_block) {
        std::this_thread::sleep_for(2ms);
        continue;
      }
      if (error) return 0;
      buffer_.append(chunk, read);
    }
    return 0;
  }

 private:
  // The code of the first close frame among the frames read so far; the frames before it are
  // dropped.
  std::optional<unsigned> next_close() {
    while (buffer_.size() >= 2) {
      const auto opcode = static_cast<unsigned char>(buffer_[0]) & 0x0F;
      std::size_t length = static_cast<unsigned char>(buffer_[1]) & 0x7F;
      std::size_t header = 2;
      if (length == 126) {
        if (buffer_.size() < 4) return std::nullopt;
        length =
            (static_cast<unsigned char>(buffer_[2]) << 8) | static_cast<unsigned char>(buffer_[3]);
        header = 4;
      } else if (length == 127) {
        if (buffer_.size() < 10) return std::nullopt;
        length = 0;
        for (int i = 2; i < 10; ++i)
          length = (length << 8) | static_cast<unsigned char>(buffer_[i]);
        header = 10;
      }
      if (buffer_.size() < header + length) return std::nullopt;
      if (opcode == 0x8) {
        if (length < 2) return 1005;
        return (static_cast<unsigned char>(buffer_[header]) << 8) |
               static_cast<unsigned char>(buffer_[header + 1]);
      }
      buffer_.erase(0, header + length);
    }
    return std::nullopt;
  }

  net::io_context context_;
  net::ip::tcp::socket socket_;
  std::string buffer_;
  bool opened_ = false;
};

// A masked client frame with the 64-bit length form.
std::vector<unsigned char> frame_with_length(unsigned char first_length_byte) {
  return {0x81, 0x80 | 127, first_length_byte, 0, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4};
}

std::vector<unsigned char> close_frame(unsigned code) {
  const unsigned char mask[4] = {9, 8, 7, 6};
  const unsigned char payload[2] = {static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code & 0xFF)};
  std::vector<unsigned char> frame{0x88, 0x82, mask[0], mask[1], mask[2], mask[3]};
  for (int i = 0; i < 2; ++i) frame.push_back(payload[i] ^ mask[i]);
  return frame;
}

class RelaySocketCloseTest : public RelayTest {};

TEST_F(RelaySocketCloseTest, FramesTheProtocolForbidsCloseTheSocketWithAProtocolError) {
  const auto room = create_room();
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    unsigned code;
  } cases[] = {
      {"a 64-bit length with its top bit set", frame_with_length(0x80), 1002},
      {"a close code of 5000", close_frame(5000), 1002},
      {"a close code of 65535", close_frame(65535), 1002},
      {"a close code of 4999 is echoed", close_frame(4999), 4999},
      {"a normal close", close_frame(1000), 1000},
  };
  for (const auto& c : cases) {
    RawSocket socket(port(), room.observer);
    ASSERT_TRUE(socket.opened()) << c.name;
    socket.send(c.bytes);
    EXPECT_EQ(socket.close_code(), c.code) << c.name;
  }
}

// When its operator ends the room, every socket gets the notice and then the close frame a page
// reads as a room that is gone for good.
TEST_F(RelaySocketCloseTest, ARoomsEndClosesItsSocketsWithTheRoomUnavailableClose) {
  const auto room = create_room();
  TestSocket media, pastor, observer;
  join(media, room.media);
  join(pastor, room.pastor);
  join(observer, room.observer);
  const auto ended = frame(room, uuid_number(1), {{"type", "session-ended"}});
  ASSERT_TRUE(media.send(ended));
  for (auto* socket : {&media, &pastor, &observer}) {
    EXPECT_EQ(socket->receive(), ended);
    ASSERT_TRUE(socket->closed_within(5s));
    EXPECT_TRUE(socket->got_close_frame());
    EXPECT_EQ(socket->close_reason().code, kRoomUnavailable.code);
    EXPECT_EQ(std::string(socket->close_reason().reason.c_str()), kRoomUnavailable.reason);
  }
  // Ended by the housekeeping (an hour without its operator), with no notice: the same close.
  const auto left = create_room();
  TestSocket watcher;
  join(watcher, left.observer);
  {
    TestSocket operator_socket;
    join(operator_socket, left.media);
  }
  ASSERT_TRUE(eventually([&] { return server_->connections()->size() == 1; }));
  clocks_.advance(3'600s);
  ASSERT_TRUE(watcher.closed_within(5s));
  EXPECT_TRUE(watcher.got_close_frame());
  EXPECT_EQ(watcher.close_reason().code, kRoomUnavailable.code);
}

}  // namespace
}  // namespace koravent::relay
