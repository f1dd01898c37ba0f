// A crowd on a room's public link: the viewers take every place they may, and the operator and
// the team still join.
#include <sys/resource.h>

#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;

constexpr std::size_t kViewers = 1'000;

class RoomPlacesTest : public RelayTest {
 protected:
  // The viewers that take the places come from 127.0.0.2, so the relay's cap of 1,000 sockets
  // per address leaves them all their tries; the rest of the crowd, the operator and the team
  // come from 127.0.0.1, another address, as they would.
  RoomPlacesTest() : RelayTest(32, /*sockets_per_address=*/kViewers) {}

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
  const auto snapshot = frame(room, uuid_number(1), {{"type", "snapshot"}});
  ASSERT_TRUE(media.send(snapshot));
  EXPECT_EQ(pastor.receive(), snapshot);
  EXPECT_EQ(protocol.receive(), snapshot);
}

}  // namespace
}  // namespace koravent::relay
