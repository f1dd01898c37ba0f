#include <gtest/gtest.h>

#include "lan_room/room_devices.h"
#include "room/crowd.h"
#include "room_fixture.h"

namespace koravent::lan_room {
namespace {

using namespace std::chrono_literals;
using testing::TestSocket;
using testing::uuid_number;

const std::string kPhone = "11111111-2222-4333-8444-555555555555";
const std::string kOtherPhone = "66666666-7777-4888-8999-000000000000";
const std::string kDesk = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

class RoomSessionTest : public testing::RoomTest {
 protected:
  // A valid frame padded with JSON white space to exactly `size` bytes.
  std::string padded_heartbeat(const std::string& device, std::size_t size) {
    auto text = heartbeat(device);
    text.insert(text.size() - 1, size - text.size(), ' ');
    return text;
  }

  // Sends a heartbeat and waits for its echo: everything the sender received before it is
  // then known to be all there was.
  void sync(TestSocket& socket, const std::string& device) {
    const auto marker = heartbeat(device);
    ASSERT_TRUE(socket.send(marker));
    ASSERT_EQ(socket.receive(), marker);
  }

  // Sends a heartbeat and reads until its echo, whatever else comes first.
  void send_and_await_echo(TestSocket& socket, const std::string& device) {
    const auto marker = heartbeat(device);
    ASSERT_TRUE(socket.send(marker));
    for (int i = 0; i < 200; ++i) {
      auto text = socket.receive();
      ASSERT_TRUE(text) << "no echo";
      if (*text == marker) return;
    }
    FAIL() << "no echo among 200 texts";
  }

  MonotonicInstant now() const { return clocks_.clocks().monotonic(); }

  std::vector<std::string> receive_n(TestSocket& socket, std::size_t n) {
    std::vector<std::string> texts;
    while (texts.size() < n) {
      auto text = socket.receive();
      if (!text) break;
      texts.push_back(*text);
    }
    return texts;
  }
};

TEST_F(RoomSessionTest, AFrameOf32768BytesIsProcessedAndOneByteMoreEndsTheConnection) {
  auto phone = join("pastor");
  const auto largest = padded_heartbeat(kPhone, 32'768);
  ASSERT_EQ(largest.size(), 32'768u);
  ASSERT_TRUE(phone->send(largest));
  EXPECT_EQ(phone->receive(), largest) << "the sender gets its own frame back";

  auto listener = join("observer");
  phone->send(padded_heartbeat(kPhone, 32'769));
  EXPECT_TRUE(phone->closed_within(5s));
  EXPECT_FALSE(phone->got_close_frame()) << "ended silently";
  EXPECT_EQ(phone->pending(), 0u);
  sync(*listener, kOtherPhone);  // nothing of the oversized frame reached the room
}

TEST_F(RoomSessionTest, TheThirtyFirstFrameOfAConnectionIn10SecondsEndsThatConnectionOnly) {
  auto a = join("protocol");
  auto b = join("protocol");
  auto witness = join("pastor");
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(a->send(team_message(kPhone, "protocol", "a" + std::to_string(i))));
    ASSERT_TRUE(b->send(team_message(kOtherPhone, "protocol", "b" + std::to_string(i))));
  }
  EXPECT_EQ(receive_n(*witness, 60).size(), 60u) << "all sixty were passed on";
  // The 31st of a connection, even an invalid one, closes that connection.
  a->send("not json");
  EXPECT_TRUE(a->closed_within(5s));
  EXPECT_FALSE(a->got_close_frame()) << "ended silently";

  // The link itself is not barred: another connection of it is heard at once...
  auto c = join("protocol");
  const auto newcomer = team_message(kDesk, "protocol", "newcomer");
  ASSERT_TRUE(c->send(newcomer));
  EXPECT_EQ(witness->receive(), newcomer);
  // ...and b, still open, may send again once its frames are more than 10 seconds old.
  clocks_.advance(10s + 1ns);
  const auto later = team_message(kOtherPhone, "protocol", "later");
  ASSERT_TRUE(b->send(later));
  EXPECT_EQ(witness->receive(), later);
}

TEST_F(RoomSessionTest, ANewDeviceGetsTheQueuedRequestsAndMessagesOldestFirstBeforeLiveFrames) {
  auto phone = join("pastor");
  std::vector<std::string> queued = {timing_request(kPhone, "pastor", uuid_number(1)),
                                     team_message(kPhone, "pastor", "hello"),
                                     timing_request(kPhone, "pastor", uuid_number(2)),
                                     timing_request(kPhone, "pastor", uuid_number(3)),
                                     team_message(kPhone, "pastor", "two minutes")};
  for (const auto& text : queued) ASSERT_TRUE(phone->send(text));
  ASSERT_EQ(receive_n(*phone, queued.size()), queued);
  // Heartbeats and snapshots are broadcast but not queued.
  sync(*phone, kPhone);

  auto desk = join("media");
  EXPECT_EQ(receive_n(*desk, queued.size()), queued);
  auto newcomer = join("observer");
  EXPECT_EQ(receive_n(*newcomer, queued.size()), queued);
  const auto live = testing::text_of(
      testing::envelope(session_, kDesk, clocks_.wall_ms(), {{"type", "snapshot"}}));
  desk->send(live);
  EXPECT_EQ(newcomer->receive(), live);
}

TEST_F(RoomSessionTest, ADecisionTakesItsRequestOutOfTheQueueAndNothingElse) {
  auto phone = join("pastor");
  auto desk = join("media");
  const auto first = timing_request(kPhone, "pastor", uuid_number(1));
  const auto message = team_message(kPhone, "pastor", "hello");
  const auto second = timing_request(kPhone, "pastor", uuid_number(2));
  for (const auto& text : {first, message, second}) ASSERT_TRUE(phone->send(text));
  ASSERT_EQ(receive_n(*desk, 3).size(), 3u);
  const auto decided = decision(kDesk, uuid_number(1));
  ASSERT_TRUE(desk->send(decided));
  ASSERT_EQ(desk->receive(), decided);

  auto newcomer = join("protocol");
  EXPECT_EQ(receive_n(*newcomer, 2), (std::vector<std::string>{message, second}));
  sync(*newcomer, kOtherPhone);
}

TEST_F(RoomSessionTest, TheFiftyFirstQueuedTextPushesTheOldestOut) {
  const std::vector<std::string> links = {"pastor", "protocol"};
  std::vector<std::unique_ptr<TestSocket>> senders;
  for (const auto& link : links) senders.push_back(join(link));
  auto witness = join("media");
  std::vector<std::string> sent;
  // 30 frames per link and 10 seconds: two links carry the 51 texts, one at a time.
  for (int i = 0; i < 51; ++i) {
    const auto& link = links[i / 30];
    const auto text =
        team_message(link == "pastor" ? kPhone : kOtherPhone, link, "message " + std::to_string(i));
    ASSERT_TRUE(senders[i / 30]->send(text));
    ASSERT_EQ(witness->receive(), text);
    sent.push_back(text);
  }

  auto newcomer = join("observer");
  EXPECT_EQ(receive_n(*newcomer, 50), std::vector<std::string>(sent.begin() + 1, sent.end()));
  sync(*newcomer, kDesk);
}

TEST_F(RoomSessionTest, IgnoredFramesLeaveTheConnectionOpenAndReachNobody) {
  auto phone = join("pastor");
  const auto once = heartbeat(kPhone);
  ASSERT_TRUE(phone->send(once));
  ASSERT_EQ(phone->receive(), once);
  ASSERT_TRUE(phone->send(once));              // a repeated message id
  ASSERT_TRUE(phone->send("{\"dravemil\":"));  // not JSON
  ASSERT_TRUE(phone->send(testing::text_of(testing::envelope(
      session_, kPhone, clocks_.wall_ms(), {{"type", "snapshot"}}))));  // not the pastor's to send
  ASSERT_TRUE(phone->send(std::string(100, '\x01'), /*binary=*/true));
  sync(*phone, kPhone);
}

TEST_F(RoomSessionTest, AConnectionSpeaksForOneDeviceOnOneLink) {
  auto phone = join("pastor");
  sync(*phone, kPhone);
  // Another device id on the same connection ends it.
  phone->send(heartbeat(kOtherPhone));
  EXPECT_TRUE(phone->closed_within(5s));

  auto desk = join("media");
  auto second_desk = join("media");
  send_and_await_echo(*desk, kDesk);
  // The same id on two connections of one link is fine...
  send_and_await_echo(*second_desk, kDesk);
  // ...but not on another link: the frame goes nowhere, the connection stays.
  auto borrowed = join("observer");
  ASSERT_TRUE(borrowed->send(heartbeat(kDesk)));
  sync(*borrowed, kOtherPhone);
  send_and_await_echo(*desk, kDesk);
}

TEST_F(RoomSessionTest, APhoneCannotTakeTheDesktopsDeviceIdWhileTheDesktopReconnects) {
  auto desk = join("media");
  sync(*desk, kDesk);
  desk.reset();

  auto phone = join("pastor");
  const auto borrowed = heartbeat(kDesk);
  ASSERT_TRUE(phone->send(borrowed));
  // Refused without a word: the phone stays connected and still speaks for itself.
  sync(*phone, kPhone);
  ASSERT_TRUE(phone->send(heartbeat(kDesk)));
  sync(*phone, kPhone);

  // The desktop reconnects and keeps working; even the refused frame's message id is still
  // free for it.
  auto desk_again = join("media");
  ASSERT_TRUE(desk_again->send(borrowed));
  EXPECT_EQ(desk_again->receive(), borrowed);
  const auto snapshot = testing::text_of(
      testing::envelope(session_, kDesk, clocks_.wall_ms(), {{"type", "snapshot"}}));
  ASSERT_TRUE(desk_again->send(snapshot));
  EXPECT_EQ(desk_again->receive(), snapshot);
  EXPECT_EQ(phone->receive(), snapshot);
}

TEST_F(RoomSessionTest, RevokingADeviceTellsTheRoomAndClosesItsConnections) {
  auto phone = join("pastor");
  auto desk = join("media");
  sync(*phone, kPhone);

  ASSERT_TRUE(revoke_collaboration_device(host_, kPhone).ok());
  const auto notice = room_control_message(kPhone);
  EXPECT_EQ(phone->receive(), notice) << "the device hears of it before its connection closes";
  EXPECT_TRUE(phone->closed_within(5s));
  EXPECT_EQ(desk->receive(), notice);

  // The id stays barred: a new connection using it (a reloaded page) is told so at its first
  // valid frame and then ended, and neither that frame nor any after it has an effect.
  auto again = join("pastor");
  again->send("{}");  // an invalid frame is only ignored
  again->send(timing_request(kPhone, "pastor", uuid_number(9)));
  again->send(team_message(kPhone, "pastor", "still here"));
  EXPECT_EQ(again->receive(), notice);
  EXPECT_TRUE(again->closed_within(5s));
  EXPECT_EQ(again->pending(), 0u) << "the notice was the last word";
  sync(*desk, kDesk);  // the notice went to the barred connection alone
  auto devices = list_collaboration_devices(host_);
  ASSERT_TRUE(devices.ok());
  EXPECT_EQ(boost::json::serialize(devices.value()).find(kPhone), std::string::npos);
  auto newcomer = join("observer");
  sync(*newcomer, kOtherPhone);  // the barred request was never queued
}

// A crowd on the display link beats as fast as it may, all at once. A heartbeat goes back to
// its sender only (and the link's ceiling drops most of them), so the desktop, a team phone and
// a display that read are never cut, and the desktop's next snapshot is the next thing each
// gets.
TEST_F(RoomSessionTest, AHeartbeatBurstOfTheCrowdCutsNoConnectionThatReads) {
  constexpr int kCrowd = room::testing::kCrowdSockets;
  constexpr int kBeats = 30;  // each connection's whole budget
  auto desk = join("media");
  auto phone = join("pastor");
  auto display = join("observer");
  std::vector<std::unique_ptr<TestSocket>> crowd;
  for (int i = 0; i < kCrowd; ++i) crowd.push_back(join("observer"));
  for (int beat = 0; beat < kBeats; ++beat) {
    for (int i = 0; i < kCrowd; ++i) {
      ASSERT_TRUE(crowd[i]->send(heartbeat(uuid_number(1'000 + i)))) << i;
    }
  }

  const auto snapshot = testing::text_of(
      testing::envelope(session_, kDesk, clocks_.wall_ms(), {{"type", "snapshot"}}));
  ASSERT_TRUE(desk->send(snapshot));
  const struct {
    TestSocket* socket;
    const char* who;
  } readers[] = {{desk.get(), "desktop"}, {phone.get(), "team phone"}, {display.get(), "display"}};
  for (const auto& reader : readers) {
    EXPECT_EQ(reader.socket->receive(), snapshot) << reader.who;
    EXPECT_FALSE(reader.socket->closed_within(0ms)) << reader.who;
  }
}

TEST_F(RoomSessionTest, ADeviceThatFallsBehindIsClosedWhileHealthyOnesGetEverythingInOrder) {
  auto healthy = join("observer");
  TestSocket slow(/*receive_buffer=*/4096);
  ASSERT_EQ(slow.open(port_, socket_target("observer"), /*start_reading=*/false), 101);
  const auto room = state();
  ASSERT_TRUE(testing::eventually([&] { return room.room_broadcast->receiver_count() == 2; }));

  const std::string filler(16 * 1024, 'x');
  std::size_t sent = 0;
  bool slow_dropped = false;
  for (int batch = 0; batch < 60 && !slow_dropped; ++batch) {
    for (int i = 0; i < 64; ++i) {
      room.room_broadcast->send(
          std::make_shared<const std::string>(std::to_string(sent++) + filler), now());
    }
    // Paced by the healthy device, which reads everything.
    const auto texts = receive_n(*healthy, 64);
    ASSERT_EQ(texts.size(), 64u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ASSERT_EQ(texts[i], std::to_string(sent - 64 + i) + filler);
    }
    slow_dropped = room.room_broadcast->receiver_count() == 1;
  }
  EXPECT_TRUE(slow_dropped ||
              testing::eventually([&] { return room.room_broadcast->receiver_count() == 1; }));
  slow.start_reading();
  EXPECT_TRUE(slow.closed_within(10s)) << "its connection is closed, not left frozen";
  sync(*healthy, kPhone);
}

TEST_F(RoomSessionTest, APongWaitsForTheEndOfATextStillBeingWritten) {
  TestSocket slow(/*receive_buffer=*/4096);
  ASSERT_EQ(slow.open(port_, socket_target("observer"), /*start_reading=*/false), 101);
  const auto room = state();
  ASSERT_TRUE(testing::eventually([&] { return room.room_broadcast->receiver_count() == 1; }));

  // Far more than the connection holds, so the text is still on its way when the ping comes.
  std::string large(4 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < large.size(); i += 997) large[i] = static_cast<char>('a' + i % 26);
  room.room_broadcast->send(std::make_shared<const std::string>(large), now());
  ASSERT_TRUE(slow.ping());

  slow.start_reading();
  const auto text = slow.receive(10s);
  ASSERT_TRUE(text) << "the text and the pong must not cut into each other";
  EXPECT_TRUE(*text == large);
  EXPECT_TRUE(slow.ponged_within(5s));
  room.room_broadcast->send(std::make_shared<const std::string>("after"), now());
  EXPECT_EQ(slow.receive(), "after");
}

TEST_F(RoomSessionTest, StoppingTheRoomClosesAConnectionWhoseReplayIsStillUnread) {
  auto phone = join("pastor");
  auto other = join("protocol");
  std::vector<std::unique_ptr<TestSocket>*> senders = {&phone, &other};
  for (int i = 0; i < 50; ++i) {
    const bool first = i < 25;
    auto text = first ? team_message(kPhone, "pastor", "m" + std::to_string(i))
                      : team_message(kOtherPhone, "protocol", "m" + std::to_string(i));
    text.insert(text.size() - 1, 32'000 - text.size(), ' ');
    ASSERT_TRUE((*senders[first ? 0 : 1])->send(text));
  }
  ASSERT_EQ(receive_n(*phone, 50).size(), 50u);

  // 1.6 MB of replay towards a device that reads nothing yet (loopback buffers may still
  // take it all in).
  TestSocket slow(/*receive_buffer=*/4096);
  ASSERT_EQ(slow.open(port_, socket_target("observer"), /*start_reading=*/false), 101);
  ASSERT_TRUE(stop_collaboration_room(host_).ok());
  slow.start_reading();
  EXPECT_TRUE(slow.closed_within(10s));
  EXPECT_LE(slow.pending(), 50u);
  EXPECT_TRUE(phone->closed_within(5s));
}

TEST_F(RoomSessionTest, TheDeviceListFollowsAcceptedFrames) {
  auto phone = join("protocol");
  sync(*phone, kPhone);
  const auto first_seen = clocks_.wall_ms();
  auto listed = list_collaboration_devices(host_);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(boost::json::serialize(listed.value()), R"([{"deviceId":")" + kPhone +
                                                        R"(","role":"protocol","lastSeenAtMs":)" +
                                                        std::to_string(first_seen) + "}]");

  clocks_.advance(1500ms);
  sync(*phone, kPhone);
  phone.reset();  // a device that left stays listed, with its last time
  listed = list_collaboration_devices(host_);
  EXPECT_EQ(listed.value().as_array().at(0).at("lastSeenAtMs").to_number<std::int64_t>(),
            first_seen + 1500);
}

}  // namespace
}  // namespace koravent::lan_room
