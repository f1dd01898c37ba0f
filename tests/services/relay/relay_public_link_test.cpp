// What anyone holding a public display link can make the relay hold: its frames are small, a
// heartbeat comes back only as a short acknowledgement, what waits for one socket alone is
// bounded, and the relay's bytes waiting for all its sockets have a ceiling past which the
// socket holding most is let go first. The outcomes asserted are the relay's memory and the
// sockets that keep their link.
#include <malloc.h>

#include "relay_fixture.h"
#include "room/crowd.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const std::string kMediaDevice = uuid_number(1);

// Bytes of the process's heap in use: the relay runs in it.
std::size_t heap_in_use() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The frame padded with spaces to `size` bytes, still a valid envelope.
std::string padded(std::string text, std::size_t size) {
  if (text.size() < size) text.insert(text.size() - 1, size - text.size(), ' ');
  return text;
}

RelayOptions crowd_options(std::size_t queued_bytes = RelayOptions{}.queued_bytes) {
  auto options = RelayTest::options_with(/*rooms_per_account=*/32, /*sockets_per_address=*/1'000);
  options.viewers_per_address = 1'000;
  options.queued_bytes = queued_bytes;
  return options;
}

class PublicLinkTest : public RelayTest {
 protected:
  explicit PublicLinkTest(std::size_t queued_bytes = RelayOptions{}.queued_bytes)
      : RelayTest(crowd_options(queued_bytes)) {}

  void SetUp() override {
    room_ = create_room("account-1", "internet-display");
    join(media_, room_.media);
    join(reader_, room_.observer);
    ASSERT_TRUE(eventually([&] { return server_->connections()->size() == 2; }));
  }

  // A viewer of the crowd: it reads nothing (a small receive buffer, never read).
  std::unique_ptr<TestSocket> silent_viewer() {
    auto viewer = std::make_unique<TestSocket>(/*receive_buffer=*/4096);
    viewer->pass_over(std::string(kKeepAliveText));
    EXPECT_EQ(viewer->open(port(), "/ws/" + room_.observer, /*start_reading=*/false), 101);
    return viewer;
  }

  // The operator's next snapshot reaches the operator and the viewer that reads, in full.
  void snapshot_reaches_the_readers(std::size_t size = 0) {
    const auto snapshot = padded(frame(room_, kMediaDevice, {{"type", "snapshot"}}), size);
    ASSERT_TRUE(media_.send(snapshot));
    EXPECT_EQ(media_.receive(), snapshot);
    EXPECT_EQ(reader_.receive(), snapshot);
  }

  CreatedRoom room_;
  TestSocket media_;
  TestSocket reader_;
};

// A crowd on the display link sends heartbeats padded to the frame limit, its whole budget, and
// reads nothing back. A viewer's frames take a few hundred bytes: each such frame ends its
// socket at once, and the relay holds next to nothing for the crowd.
TEST_F(PublicLinkTest, ACrowdOfPaddedHeartbeatsCostsTheRelayLittle) {
  constexpr int kCrowd = room::testing::kCrowdSockets;
  const auto heap_before = heap_in_use();
  std::vector<std::unique_ptr<TestSocket>> crowd;
  for (int i = 0; i < kCrowd; ++i) crowd.push_back(silent_viewer());
  for (int beat = 0; beat < 30; ++beat) {
    for (int i = 0; i < kCrowd; ++i) {
      // Sends to a socket the relay has ended fail; the crowd goes on regardless.
      crowd[i]->send(padded(frame(room_, uuid_number(1'000 + i), heartbeat_payload()), 32'768));
    }
  }
  // Once the relay has taken what the crowd sent, either it has let the crowd go or it holds
  // what it would echo (about 1 MiB a socket): whichever comes first.
  constexpr std::size_t kHeld = 32 * 1024 * 1024;
  ASSERT_TRUE(eventually(
      [&] { return server_->connections()->size() == 2 || heap_in_use() > heap_before + kHeld; },
      30s));
  EXPECT_LT(heap_in_use(), heap_before + kHeld / 2);
  EXPECT_EQ(server_->connections()->size(), 2u) << "the crowd's sockets were ended";
  snapshot_reaches_the_readers();
}

// A relay whose sockets may hold 1 MiB waiting in all.
class QueuedBytesCeilingTest : public PublicLinkTest {
 protected:
  QueuedBytesCeilingTest() : PublicLinkTest(1024 * 1024) {}
};

// Viewers that stop reading while the operator sends large snapshots hold the same frames,
// which the readers have long written: past the ceiling they are let go, most waiting first,
// and the operator and the viewer that reads keep their link and every snapshot.
TEST_F(QueuedBytesCeilingTest, PastTheCeilingTheSocketsHoldingMostAreLetGo) {
  std::vector<std::unique_ptr<TestSocket>> stopped;
  for (int i = 0; i < 3; ++i) stopped.push_back(silent_viewer());
  ASSERT_TRUE(eventually([&] { return server_->connections()->size() == 5; }));
  std::size_t most_queued = 0;
  // At most 300 snapshots of 32 KiB, about 10 MB: past what the connections' own buffers take
  // and the ceiling. The operator's budget is 120 in 10 s; the silent viewers' 30 s of stalling
  // are not reached.
  for (int i = 0; i < 300 && server_->connections()->size() > 2; ++i) {
    snapshot_reaches_the_readers(32'768);
    most_queued = std::max(most_queued, server_->queued().total());
    if (i % 100 == 99) clocks_.advance(10'001ms);
  }
  EXPECT_TRUE(eventually([&] { return server_->connections()->size() == 2; }));
  // The ceiling, one frame above it at most before the next send lets the holder go.
  EXPECT_LE(most_queued, 1024 * 1024 + 2 * 32'768);
  for (auto& viewer : stopped) {
    viewer->start_reading();
    EXPECT_TRUE(viewer->closed_within(10s));
  }
  snapshot_reaches_the_readers(32'768);
  EXPECT_FALSE(reader_.closed_within(0ms));
}

// The relay speaks on a room's sockets at a steady pace, so a display can tell a silent link
// from a quiet room: a keep-alive every 5 s to every socket, none sooner.
TEST_F(PublicLinkTest, EverySocketOfALiveRoomHearsAKeepAliveEveryFiveSeconds) {
  TestSocket team, viewer;
  ASSERT_EQ(team.open(port(), "/ws/" + room_.pastor), 101);
  ASSERT_EQ(viewer.open(port(), "/ws/" + room_.observer), 101);
  ASSERT_TRUE(eventually([&] { return server_->connections()->size() == 4; }));
  clocks_.advance(5s);
  for (auto* socket : {&team, &viewer}) {
    EXPECT_EQ(socket->receive(), std::string(kKeepAliveText));
  }
  clocks_.advance(4s);
  snapshot_reaches_the_readers();
  for (auto* socket : {&team, &viewer}) {
    EXPECT_EQ(type_of(socket->receive()), "snapshot") << "no keep-alive within the 5 s";
  }
  clocks_.advance(1s);
  for (auto* socket : {&team, &viewer}) {
    EXPECT_EQ(socket->receive(), std::string(kKeepAliveText));
  }
}

}  // namespace
}  // namespace koravent::relay
