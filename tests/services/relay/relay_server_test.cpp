// The relay as a server: an account service that never answers holds only its own requests,
// the limits on connections per address, whose place a newcomer takes in a full table, its log,
// and a stop that closes everything.
#include <regex>
#include <sstream>

#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr const char* kSilentWorkspace = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e09";

class SilentAccountServiceTest : public RelayTest {
 protected:
  SilentAccountServiceTest() : RelayTest(32, 1'000, /*threads=*/2) {}
};

TEST_F(SilentAccountServiceTest, RoomTrafficStillFlowsOnATwoThreadRelay) {
  // More waiting creations than the relay has threads.
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.push_back(std::make_unique<IdleConnection>(context, port(), "127.0.0.1"));
    ASSERT_TRUE(waiting.back()->connected());
    ASSERT_TRUE(waiting.back()->send(creation_request(
        port(),
        {{"Authorization", "Bearer " + token()}, {"x-koravent-organisation", kSilentWorkspace}})));
  }
  ASSERT_TRUE(eventually([&] { return organisations_.unanswered() == 4; }));

  const auto room = create_room();
  TestSocket media, observer;
  join(media, room.media);
  join(observer, room.observer);
  expect_snapshot_reaches(room, media, {&observer, &media});
  EXPECT_FALSE(waiting.front()->closed_within(0ms));
}

class ConnectionLimitTest : public RelayTest {
 protected:
  ConnectionLimitTest() : RelayTest(32, /*sockets_per_address=*/3) {}
};

TEST_F(ConnectionLimitTest, OneAddressHoldsAtMostItsShareOfSockets) {
  const auto room = create_room();
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> from_two;
  for (int i = 0; i < 3; ++i) {
    from_two.push_back(std::make_unique<IdleConnection>(context, port(), "127.0.0.2"));
    ASSERT_TRUE(from_two.back()->connected());
    const auto answer = from_two.back()->exchange(socket_request("/ws/" + room.observer, port()));
    ASSERT_EQ(answer.response.result_int(), 101) << i;
  }
  EXPECT_NE(upgrade_from("127.0.0.2", port(), "/ws/" + room.observer), 101);
  EXPECT_EQ(upgrade_from("127.0.0.3", port(), "/ws/" + room.observer), 101);
}

// 127.0.0.2 plays a trusted reverse proxy: its sockets carry many clients.
class TrustedProxyLimitTest : public RelayTest {
 protected:
  TrustedProxyLimitTest()
      : RelayTest(32, /*sockets_per_address=*/3, 2, std::nullopt,
                  server::TrustedProxies::parse({"127.0.0.2"}).value()) {}
};

TEST_F(TrustedProxyLimitTest, ATrustedProxyIsNotHeldToOneAddressesShare) {
  const auto room = create_room();
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> held;
  for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
    for (int i = 0; i < 3; ++i) {
      held.push_back(std::make_unique<IdleConnection>(context, port(), source));
      ASSERT_TRUE(held.back()->connected());
      const auto answer = held.back()->exchange(socket_request("/ws/" + room.observer, port()));
      ASSERT_EQ(answer.response.result_int(), 101) << source << " " << i;
    }
  }
  EXPECT_EQ(upgrade_from("127.0.0.2", port(), "/ws/" + room.observer), 101);
  EXPECT_NE(upgrade_from("127.0.0.3", port(), "/ws/" + room.observer), 101);
}

// A relay of two connections whose silent ones would otherwise wait a minute.
class FullConnectionTableTest : public RelayTest {
 protected:
  static RelayOptions two_connections() {
    auto options = options_with(32, 1'000);
    options.sockets = 2;
    return options;
  }
  FullConnectionTableTest() : RelayTest(two_connections(), 2, 1min) {}
};

TEST_F(FullConnectionTableTest, AConnectionBeingAnsweredIsNotTheOneClosedForANewcomer) {
  boost::asio::io_context context;
  // The oldest connection declares a body over the limit: it is answered on its header, then
  // for two seconds the relay reads and drops what it still sends, so that the answer is not
  // lost.
  IdleConnection refused(context, port(), "127.0.0.2");
  IdleConnection silent(context, port(), "127.0.0.3");
  ASSERT_TRUE(refused.connected());
  ASSERT_TRUE(silent.connected());
  const auto answer = refused.exchange(
      "POST /v1/team/invitations HTTP/1.1\r\nHost: a\r\nContent-Length: 100000\r\n\r\n");
  ASSERT_TRUE(answer.answered);
  ASSERT_EQ(answer.response.result_int(), 413);

  // The table is full: the newcomer takes the place of the silent one, not of the one answered.
  const auto health = raw_exchange(
      port(), "GET /health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 5s, "127.0.0.4");
  ASSERT_TRUE(health.answered);
  EXPECT_EQ(health.response.result_int(), 200);
  EXPECT_TRUE(silent.closed_within(5s));
}

// Connections that have not upgraded wait for their request: one address keeps at most 32 of
// them, as at the account service; a connection past them is closed at once.
class WaitingConnectionsTest : public RelayTest {
 protected:
  WaitingConnectionsTest() : RelayTest(options_with(32, 1'000), 2, 1min) {}
};

TEST_F(WaitingConnectionsTest, OneAddressKeepsAtMost32ConnectionsWaiting) {
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> silent;
  for (int i = 0; i < 40; ++i) {
    silent.push_back(std::make_unique<IdleConnection>(context, port(), "127.0.0.2"));
    ASSERT_TRUE(silent.back()->connected()) << i;
  }
  for (int i = 32; i < 40; ++i) EXPECT_TRUE(silent[i]->closed_within(5s)) << i;
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(silent[i]->closed_within(0ms)) << i;
  EXPECT_EQ(
      raw_exchange(port(), plain_get("/health", port()), 5s, "127.0.0.3").response.result_int(),
      200);
}

// One line per request the relay answers and per socket it turns away, with the client, the
// route and the status, as the account service logs; a link's token, the whole credential,
// never shows.
TEST_F(ConnectionLimitTest, EachRequestAndEachRefusedSocketIsOneLineOfTheLogWithoutItsToken) {
  const auto room = create_room();
  const std::string unknown(32, 'a');
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(raw_exchange(port(), plain_get("/health", port())).response.result_int(), 200);
  {
    TestSocket viewer;
    join(viewer, room.observer);
  }
  EXPECT_TRUE(told_room_unavailable(port(), unknown));
  EXPECT_EQ(raw_exchange(port(), plain_get("/join/" + room.pastor, port())).response.result_int(),
            200);
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> split;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);) split.push_back(line);
    return split;
  }();
  const std::regex expected[] = {
      std::regex(R"(^127\.0\.0\.1 GET /health 200 [0-9.]+ ms$)"),
      std::regex(R"(^127\.0\.0\.1 GET /ws/… 101 [0-9.]+ ms$)"),
      std::regex(R"(^127\.0\.0\.1 GET /ws/… 101 [0-9.]+ ms refused 4404 room-unavailable$)"),
      std::regex(R"(^127\.0\.0\.1 GET /join/… 200 [0-9.]+ ms$)"),
  };
  ASSERT_EQ(lines.size(), std::size(expected)) << log;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], expected[i])) << lines[i];
  }
  for (const auto& token : {room.observer, room.pastor, unknown}) {
    EXPECT_EQ(log.find(token), std::string::npos);
  }
}

TEST_F(ConnectionLimitTest, StoppingTheRelayClosesEverySocketAndReleasesThePort) {
  const auto room = create_room();
  TestSocket media, observer;
  join(media, room.media);
  join(observer, room.observer);
  const auto stopped_port = port();
  server_->stop();
  EXPECT_TRUE(media.closed_within(5s));
  EXPECT_TRUE(observer.closed_within(5s));
  EXPECT_FALSE(port_accepts(stopped_port));
}

}  // namespace
}  // namespace koravent::relay
