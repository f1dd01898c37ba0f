// Crowds on the public links: the viewers take every place they may, in a room and across the
// relay, and the operator, the team and room creation still get in.
#include <sys/resource.h>

#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;

constexpr std::size_t kViewers = 1'000;

class RoomPlacesTest : public RelayTest {
 protected:
  // The viewers that take the places come from 127.0.0.2, so the relay's caps of 1,000 sockets
  // and viewers per address leave them all their tries; the rest of the crowd, the operator and
  // the team come from 127.0.0.1, another address, as they would.
  RoomPlacesTest() : RelayTest(crowd_options()) {}

  static RelayOptions crowd_options() {
    auto options = options_with(32, /*sockets_per_address=*/kViewers);
    options.viewers_per_address = kViewers;
    return options;
  }

  // Both ends of every socket live in this process.
  void SetUp() override {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t wanted = 4 * kViewers;
    if (limit.rlim_cur < wanted && limit.rlim_max >= wanted) {
      limit.rlim_cur = wanted;
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    if (limit.rlim_cur < wanted) GTEST_SKIP() << "too few file descriptors for the crowd";
  }
};

TEST_F(RoomPlacesTest, AThousandViewersLeaveTheOperatorAndTheTeamTheirPlaces) {
  const auto room = create_room();
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> viewers;
  for (std::size_t i = 0; i < kRoomSharedSockets; ++i) {
    viewers.push_back(std::make_unique<IdleConnection>(context, port(), "127.0.0.2"));
    ASSERT_TRUE(viewers.back()->connected()) << i;
    ASSERT_EQ(viewers.back()
                  ->exchange(socket_request("/ws/" + room.observer, port()))
                  .response.result_int(),
              101)
        << i;
  }
  // Every place a viewer may take is taken: the rest of the crowd is told the room is full.
  for (std::size_t i = kRoomSharedSockets; i < kViewers; ++i) {
    ASSERT_TRUE(told_room_full(port(), room.observer)) << i;
  }

  TestSocket media, pastor, protocol;
  join(media, room.media);
  join(pastor, room.pastor);
  join(protocol, room.protocol);
  // They are in the room: the operator's snapshot reaches the team.
  expect_snapshot_reaches(room, media, {&pastor, &protocol});
}

// A relay of 40 sockets: viewers may take 36 of them, at most 15 of one address.
class RelayViewerPlacesTest : public RelayTest {
 protected:
  RelayViewerPlacesTest() : RelayTest(small_relay()) {}

  static RelayOptions small_relay() {
    auto options = options_with(32, /*sockets_per_address=*/1'000);
    options.sockets = 40;
    options.viewers_per_address = 15;
    options.trusted_proxies = server::TrustedProxies::parse({"127.0.0.9"}).value();
    return options;
  }

  // A viewer's upgrade from the address into the room (saying it speaks for `forwarded_for`
  // when given): whether it took a viewer's place. A refused viewer is accepted and closed as a
  // full room's (4429), so its place is what tells; the place is taken before the upgrade is
  // answered. A refused connection is closed and its place waited for, so refusals never hold
  // the relay's places.
  bool viewer(boost::asio::io_context& context, const std::string& source, const CreatedRoom& room,
              std::vector<std::unique_ptr<IdleConnection>>& admitted,
              const std::string& forwarded_for = {}) {
    auto connection = std::make_unique<IdleConnection>(context, port(), source);
    if (!connection->connected()) return false;
    auto request = socket_request("/ws/" + room.observer, port());
    if (!forwarded_for.empty()) {
      request.insert(request.size() - 2, "X-Forwarded-For: " + forwarded_for + "\r\n");
    }
    const auto places_before = server_->socket_places().viewers();
    const auto open_before = server_->connections()->size();
    const int status = connection->exchange(request).response.result_int();
    EXPECT_EQ(status, 101) << source;
    if (status == 101 && server_->socket_places().viewers() > places_before) {
      admitted.push_back(std::move(connection));
      return true;
    }
    connection.reset();
    EXPECT_TRUE(eventually([&] { return server_->connections()->size() <= open_before; }));
    return false;
  }
};

TEST_F(RelayViewerPlacesTest, ViewersFillingTheRelayLeaveRoomCreationAndAnOperatorForAnother) {
  EXPECT_EQ(kept_from_viewers(40), 4u);
  EXPECT_EQ(kept_from_viewers(20'000), 2'000u);
  // One account's three display links, watched from three addresses: each tries 16 viewers.
  std::vector<CreatedRoom> displays;
  for (int i = 0; i < 3; ++i) displays.push_back(create_room("account-1", "internet-display"));
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> admitted;
  const struct {
    const char* source;
    std::size_t admitted;  // the rest are refused as a full room's viewers are
  } crowd[] = {
      {"127.0.0.2", 15},  // its share
      {"127.0.0.3", 15},
      {"127.0.0.4", 6},  // the relay's 36
  };
  for (const auto& address : crowd) {
    std::size_t in = 0;
    for (int i = 0; i < 16; ++i) {
      in += viewer(context, address.source, displays[i % 3], admitted);
    }
    EXPECT_EQ(in, address.admitted) << address.source;
  }
  ASSERT_EQ(admitted.size(), 36u);

  // Another account still opens a room, and its operator and its team join it.
  const auto other = create_room("account-2");
  ASSERT_FALSE(other.id.empty());
  TestSocket media, pastor;
  join(media, other.media);
  join(pastor, other.pastor);
  expect_snapshot_reaches(other, media, {&pastor});

  // Its viewers wait for a viewer's place, which a viewer leaving gives back.
  EXPECT_FALSE(viewer(context, "127.0.0.5", other, admitted));
  admitted.pop_back();
  EXPECT_TRUE(eventually([&] { return viewer(context, "127.0.0.5", other, admitted); }));
}

// Behind a trusted proxy (127.0.0.9) a viewer counts for the client the proxy names; anyone
// else's header counts for nothing.
TEST_F(RelayViewerPlacesTest, BehindATrustedProxyViewersCountForTheClientItNames) {
  const auto display = create_room("account-1", "internet-display");
  boost::asio::io_context context;
  std::vector<std::unique_ptr<IdleConnection>> admitted;
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(viewer(context, "127.0.0.9", display, admitted, "127.0.1.1")) << i;
  }
  EXPECT_FALSE(viewer(context, "127.0.0.9", display, admitted, "127.0.1.1"));
  EXPECT_TRUE(viewer(context, "127.0.0.9", display, admitted, "127.0.1.2"));
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(
        viewer(context, "127.0.0.3", display, admitted, "127.0.1." + std::to_string(10 + i)))
        << i;
  }
  EXPECT_FALSE(viewer(context, "127.0.0.3", display, admitted, "127.0.1.99"));
}

}  // namespace
}  // namespace koravent::relay
