// Room traffic through the relay: who receives what, the refusals that leave a socket open and
// those that end it, the operator's snapshot requests, and the ways a room ends.
#include <boost/json/parse.hpp>

#include "relay_fixture.h"
#include "room/crowd.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const std::string kMediaDevice = uuid_number(1);
const std::string kPastorDevice = uuid_number(2);
const std::string kObserverDevice = uuid_number(3);
const std::string kProtocolDevice = uuid_number(4);

boost::json::object snapshot_payload() {
  return {{"type", "snapshot"}, {"state", {{"roomName", "Main hall"}}}};
}

boost::json::object payload_of_type(const char* type) {
  return {{"type", type}};
}

// The crowds below come from this machine's one address.
RelayOptions traffic_options() {
  auto options = RelayTest::options_with(/*rooms_per_account=*/1, /*sockets_per_address=*/1'000);
  options.viewers_per_address = 1'000;
  return options;
}

// A room with the operator, a pastor and an observer connected.
class RelayTrafficTest : public RelayTest {
 protected:
  RelayTrafficTest() : RelayTest(traffic_options()) {}

  void SetUp() override {
    room_ = create_room();
    join(media_, room_.media);
    join(pastor_, room_.pastor);
    join(observer_, room_.observer);
  }

  // The next text the socket receives is this one (nothing came before it).
  static void next_is(TestSocket& socket, const std::string& text, const char* who) {
    const auto received = socket.receive();
    ASSERT_TRUE(received) << who;
    EXPECT_EQ(*received, text) << who;
  }

  // Whether the text arrives among the socket's next hundred.
  static bool received_before_long(TestSocket& socket, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      const auto received = socket.receive();
      if (!received) return false;
      if (*received == text) return true;
    }
    return false;
  }

  server::MonotonicInstant now() const { return clocks_.clocks().monotonic(); }

  CreatedRoom room_;
  TestSocket media_;
  TestSocket pastor_;
  TestSocket observer_;
};

// Each accepted envelope goes back to its sender and to the sockets that read its type: the
// operator's snapshots to everyone, the team's requests to the operator, decisions and team
// messages to the operator and the team, a heartbeat to nobody else; and a heartbeat goes back
// only as a short acknowledgement.
TEST_F(RelayTrafficTest, EachEnvelopeReachesItsSenderAndTheSocketsThatReadIt) {
  const struct {
    const char* name;
    TestSocket* sender;
    std::string text;
    bool media, pastor, observer;  // who receives it
  } cases[] = {
      {"operator's snapshot", &media_, frame(room_, kMediaDevice, snapshot_payload()), true, true,
       true},
      {"team's timing request", &pastor_,
       frame(room_, kPastorDevice,
             timing_request_payload(room_.id, kPastorDevice, "pastor", uuid_number(50),
                                    clocks_.wall_ms())),
       true, true, false},
      {"operator's decision", &media_,
       frame(room_, kMediaDevice, decision_payload("timing-decision", uuid_number(50), "approve")),
       true, true, false},
      {"team's message", &pastor_,
       frame(room_, kPastorDevice,
             team_message_payload(room_.id, kPastorDevice, "pastor", uuid_number(51), "Two minutes",
                                  clocks_.wall_ms())),
       true, true, false},
      {"team's heartbeat", &pastor_, frame(room_, kPastorDevice, heartbeat_payload()), false, true,
       false},
      {"viewer's heartbeat", &observer_, frame(room_, kObserverDevice, heartbeat_payload()), false,
       false, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.sender->send(c.text)) << c.name;
    // The sender's own copy tells that the relay has passed it on; the operator's next snapshot
    // then comes next for everyone.
    const bool heartbeat = type_of(c.text) == "heartbeat";
    next_is(*c.sender, heartbeat ? heartbeat_ack(c.text) : c.text, c.name);
    const auto marker = frame(room_, kMediaDevice, snapshot_payload());
    ASSERT_TRUE(media_.send(marker));
    const struct {
      TestSocket* socket;
      bool receives;
    } sockets[] = {{&media_, c.media}, {&pastor_, c.pastor}, {&observer_, c.observer}};
    for (const auto& s : sockets) {
      if (s.receives && s.socket != c.sender) next_is(*s.socket, c.text, c.name);
      next_is(*s.socket, marker, c.name);
    }
  }
}

TEST_F(RelayTrafficTest, SnapshotRequestsReachOnlyTheOperatorAtMostOnceASecond) {
  TestSocket observers[3];
  for (auto& observer : observers) join(observer, room_.observer);
  // Three viewers join within 100 ms and each asks for a snapshot; the acknowledgement of each
  // one's heartbeat after its request tells that the relay has taken the request.
  for (int i = 0; i < 3; ++i) {
    const auto device = uuid_number(100 + i);
    ASSERT_TRUE(observers[i].send(frame(room_, device, payload_of_type("request-snapshot"))));
    const auto heartbeat = frame(room_, device, heartbeat_payload());
    ASSERT_TRUE(observers[i].send(heartbeat));
    next_is(observers[i], heartbeat_ack(heartbeat), "the viewer's own heartbeat");
    clocks_.advance(30ms);
  }
  EXPECT_EQ(type_of(media_.receive()), "request-snapshot") << "the first goes out at once";

  // The second is over: the one request that waited goes out, the third asked for nothing more.
  clocks_.advance(1s);
  server_->rooms()->tick(now());
  EXPECT_EQ(type_of(media_.receive()), "request-snapshot");

  const auto marker = frame(room_, kMediaDevice, snapshot_payload());
  ASSERT_TRUE(media_.send(marker));
  next_is(media_, marker, "media");
  // Nobody else saw a snapshot request.
  for (auto* socket : {&pastor_, &observer_, &observers[0], &observers[1], &observers[2]}) {
    next_is(*socket, marker, "viewer");
  }
}

TEST_F(RelayTrafficTest, RefusedEnvelopesReachNobodyAndLeaveTheSocketOpen) {
  const auto repeated = frame(room_, kPastorDevice, heartbeat_payload());
  ASSERT_TRUE(pastor_.send(repeated));
  next_is(pastor_, heartbeat_ack(repeated), "first copy");

  const struct {
    const char* name;
    TestSocket* sender;
    std::string device;
    std::string text;
  } cases[] = {
      {"another room's session", &pastor_, kPastorDevice,
       text_of(envelope(uuid_number(77), kPastorDevice, clocks_.wall_ms(), heartbeat_payload()))},
      {"observer's timing request", &observer_, kObserverDevice,
       frame(room_, kObserverDevice,
             timing_request_payload(room_.id, kObserverDevice, "observer", uuid_number(51),
                                    clocks_.wall_ms()))},
      {"pastor's session-ended", &pastor_, kPastorDevice,
       frame(room_, kPastorDevice, payload_of_type("session-ended"))},
      {"repeated message id", &pastor_, kPastorDevice, repeated},
      {"not JSON", &pastor_, kPastorDevice, "{not json"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.sender->send(c.text)) << c.name;
    // The sender's next valid frame is the next thing it sees, and the operator's snapshot
    // after it the next thing anyone sees.
    const auto marker = frame(room_, c.device, heartbeat_payload());
    ASSERT_TRUE(c.sender->send(marker)) << c.name;
    next_is(*c.sender, heartbeat_ack(marker), c.name);
    const auto snapshot = frame(room_, kMediaDevice, snapshot_payload());
    ASSERT_TRUE(media_.send(snapshot)) << c.name;
    for (auto* socket : {&media_, &pastor_, &observer_}) next_is(*socket, snapshot, c.name);
  }
}

TEST_F(RelayTrafficTest, AnInternetDisplaysPastorAndProtocolLinksOnlyWatch) {
  // Ending the fixture's room frees the account's one slot.
  const auto ended = frame(room_, kMediaDevice, payload_of_type("session-ended"));
  ASSERT_TRUE(media_.send(ended));
  next_is(media_, ended, "operator");
  const auto display = create_room("account-1", "internet-display");
  TestSocket media, pastor, protocol;
  join(media, display.media);
  join(pastor, display.pastor);
  join(protocol, display.protocol);
  const struct {
    TestSocket* sender;
    std::string device;
    const char* role;
  } links[] = {{&pastor, kPastorDevice, "pastor"}, {&protocol, kProtocolDevice, "protocol"}};
  for (const auto& link : links) {
    ASSERT_TRUE(link.sender->send(
        frame(display, link.device,
              team_message_payload(display.id, link.device, link.role, uuid_number(60), "Hello",
                                   clocks_.wall_ms()))));
    // What an observer may send still goes through.
    const auto request = frame(display, link.device, payload_of_type("request-snapshot"));
    ASSERT_TRUE(link.sender->send(request));
    next_is(media, request, link.role);
    clocks_.advance(1s);  // past the snapshot request's gate
  }
}

TEST_F(RelayTrafficTest, AnOversizedFrameOrTheBudgetsEndEndsThatSocketOnly) {
  const struct {
    const char* name;
    bool oversized;
  } cases[] = {{"32,769-byte frame", true}, {"31st frame in 10 s", false}};
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const auto& c = cases[index];
    TestSocket offender, other;
    join(offender, room_.pastor);
    join(other, room_.pastor);
    const std::string offender_device = uuid_number(200 + index);
    const std::string other_device = uuid_number(300 + index);
    if (c.oversized) {
      ASSERT_TRUE(offender.send(std::string(32'769, 'x'))) << c.name;
    } else {
      for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(offender.send(frame(room_, offender_device, heartbeat_payload())))
            << c.name << i;
        clocks_.advance(300ms);  // 30 frames within 9 s
      }
      ASSERT_TRUE(offender.send(frame(room_, offender_device, heartbeat_payload()))) << c.name;
    }
    EXPECT_TRUE(offender.closed_within(5s)) << c.name;

    // The other socket of the same link has its own budget, in its own window: its 30 frames
    // are all taken (acknowledged) before the clock moves past them.
    std::string last;
    for (int i = 0; i < 30; ++i) {
      last = frame(room_, other_device, heartbeat_payload());
      ASSERT_TRUE(other.send(last)) << c.name << i;
    }
    ASSERT_TRUE(received_before_long(other, heartbeat_ack(last))) << c.name;
    clocks_.advance(10'001ms);
    const auto after_window = frame(room_, other_device, heartbeat_payload());
    ASSERT_TRUE(other.send(after_window)) << c.name;
    EXPECT_TRUE(received_before_long(other, heartbeat_ack(after_window))) << c.name;
    EXPECT_FALSE(other.closed_within(0ms)) << c.name;
  }
}

// A crowd on the public link beats as fast as each socket may, all at once. A heartbeat is
// acknowledged to its sender only, so the operator, the team phone and the viewer that read are
// never cut, and the operator's next snapshot is the next thing each of them gets.
TEST_F(RelayTrafficTest, AHeartbeatBurstOfTheCrowdCutsNoSocketThatReads) {
  constexpr int kCrowd = room::testing::kCrowdSockets;
  constexpr int kBeats = 30;  // each viewer's whole budget
  std::vector<std::unique_ptr<TestSocket>> crowd;
  for (int i = 0; i < kCrowd; ++i) {
    crowd.push_back(std::make_unique<TestSocket>());
    join(*crowd.back(), room_.observer);
  }
  std::vector<std::string> last(kCrowd);
  for (int beat = 0; beat < kBeats; ++beat) {
    for (int i = 0; i < kCrowd; ++i) {
      last[i] = frame(room_, uuid_number(1'000 + i), heartbeat_payload());
      ASSERT_TRUE(crowd[i]->send(last[i])) << i;
    }
  }
  for (int i = 0; i < kCrowd; ++i) {
    ASSERT_TRUE(received_before_long(*crowd[i], heartbeat_ack(last[i])))
        << "viewer " << i << " got its own";
  }

  const auto snapshot = frame(room_, kMediaDevice, snapshot_payload());
  ASSERT_TRUE(media_.send(snapshot));
  const struct {
    TestSocket* socket;
    const char* who;
  } readers[] = {{&media_, "operator"}, {&pastor_, "team phone"}, {&observer_, "viewer"}};
  for (const auto& reader : readers) {
    next_is(*reader.socket, snapshot, reader.who);
    EXPECT_FALSE(reader.socket->closed_within(0ms)) << reader.who;
  }
  for (int i = 0; i < kCrowd; ++i) EXPECT_EQ(crowd[i]->receive(), snapshot) << "viewer " << i;
}

// A viewer that stops reading while the operator sends the largest snapshots its budget allows
// is let go once it is behind for real; the sockets that read get every snapshot and stay.
TEST_F(RelayTrafficTest, AViewerThatStopsReadingIsEndedAndTheReadersStay) {
  TestSocket stopped(/*receive_buffer=*/4096);
  ASSERT_EQ(stopped.open(port(), "/ws/" + room_.observer, /*start_reading=*/false), 101);
  // The operator, the team phone, the viewer that reads and the one that stopped.
  ASSERT_TRUE(eventually([&] { return server_->connections()->size() == 4; }));
  // 20 MB at most, ten snapshots at a time: far more than the backlog and the connection's
  // buffers hold.
  bool let_go = false;
  for (int batch = 0; batch < 60 && !let_go; ++batch) {
    std::vector<std::string> snapshots;
    for (int i = 0; i < 10; ++i) {
      snapshots.push_back(frame(room_, kMediaDevice, snapshot_payload()));
      auto& snapshot = snapshots.back();
      snapshot.insert(snapshot.size() - 1, 32'768 - snapshot.size(), ' ');
      ASSERT_TRUE(media_.send(snapshot)) << batch;
    }
    for (auto* reader : {&media_, &pastor_, &observer_}) {
      for (const auto& snapshot : snapshots) next_is(*reader, snapshot, "reader");
    }
    // The operator's budget is 120 frames in 10 s: 100, then the next 100 over 10 s later.
    if (batch % 10 == 9) clocks_.advance(11s);
    let_go = server_->connections()->size() == 3;
  }
  EXPECT_TRUE(let_go);
  stopped.start_reading();
  EXPECT_TRUE(stopped.closed_within(10s));
  for (auto* reader : {&media_, &pastor_, &observer_}) EXPECT_FALSE(reader->closed_within(0ms));
}

TEST_F(RelayTrafficTest, AReconnectingOperatorGetsThePendingRequest) {
  const auto request = frame(room_, kPastorDevice,
                             timing_request_payload(room_.id, kPastorDevice, "pastor",
                                                    uuid_number(52), clocks_.wall_ms()));
  ASSERT_TRUE(pastor_.send(request));
  next_is(media_, request, "operator");
  TestSocket reconnected;
  join(reconnected, room_.media);
  next_is(reconnected, request, "reconnected operator");
}

TEST_F(RelayTrafficTest, TheOperatorsSessionEndedClosesEverySocketAndEndsTheRoom) {
  // The account's one room with a connected operator: no other can be made.
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 429);

  const auto ended = frame(room_, kMediaDevice, payload_of_type("session-ended"));
  ASSERT_TRUE(media_.send(ended));
  for (auto* socket : {&media_, &pastor_, &observer_}) {
    next_is(*socket, ended, "session-ended");
    EXPECT_TRUE(socket->closed_within(5s));
  }
  for (const auto* token : {&room_.media, &room_.observer}) {
    EXPECT_TRUE(told_room_unavailable(port(), *token));
  }
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 201);
}

TEST_F(RelayTrafficTest, RoomsEndAfterTwelveHoursAndAfterAnHourWithoutTheOperator) {
  // This room's operator leaves; the fixture's room keeps its operator until its 12 hours.
  const auto left = create_room("account-2");
  TestSocket left_observer;
  join(left_observer, left.observer);
  {
    TestSocket left_media;
    join(left_media, left.media);
  }
  // The hour counts from when the relay saw the operator's socket close.
  ASSERT_TRUE(eventually([&] {
    const auto found = server_->rooms()->find(left.media, now());
    const auto* link = std::get_if<RoomLink>(&found);
    return link != nullptr && !link->room->media_connected();
  }));

  const struct {
    const char* name;
    std::chrono::seconds advance;
    TestSocket* watcher;
    std::string token;
  } cases[] = {
      {"an hour without the operator", 3'600s, &left_observer, left.observer},
      {"twelve hours", 43'200s - 3'600s, &observer_, room_.observer},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.watcher->closed_within(0ms)) << c.name;
    clocks_.advance(c.advance);
    // The relay's housekeeping ends the room on its own.
    EXPECT_TRUE(c.watcher->closed_within(5s)) << c.name;
    EXPECT_TRUE(told_room_unavailable(port(), c.token)) << c.name;
  }
  EXPECT_TRUE(media_.closed_within(5s));
}

}  // namespace
}  // namespace koravent::relay
