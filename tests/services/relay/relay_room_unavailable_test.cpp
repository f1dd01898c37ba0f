// A link whose room is gone for good: its socket is accepted and closed at once with 4404
// "room-unavailable", which a page can tell from a lost connection; its page in a browser keeps
// the LAN room's answers.
#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class RoomUnavailableTest : public RelayTest {};

TEST_F(RoomUnavailableTest, AnUnknownOrEndedRoomsSocketIsToldItIsFinal) {
  const auto ended = create_room();
  {
    TestSocket media;
    join(media, ended.media);
    ASSERT_TRUE(media.send(frame(ended, uuid_number(1), {{"type", "session-ended"}})));
    ASSERT_TRUE(media.closed_within(5s));
  }
  const auto unjoined = create_room();
  clocks_.advance(10min);
  server_->rooms()->tick(clocks_.clocks().monotonic());

  const struct {
    const char* name;
    std::string token;
  } cases[] = {
      {"a token no room has", "0123456789abcdef0123456789abcdef"},
      {"a room its operator ended", ended.observer},
      {"the operator's link of that room", ended.media},
      {"a room nobody joined within 10 minutes", unjoined.media},
  };
  for (const auto& c : cases) EXPECT_TRUE(told_room_unavailable(port(), c.token)) << c.name;

  // A browser's GET of a link keeps its page's answers.
  EXPECT_EQ(raw_exchange(port(), plain_get("/join/0123456789abcdef0123456789abcdef", port()))
                .response.result_int(),
            404);
  EXPECT_EQ(
      raw_exchange(port(), plain_get("/join/" + ended.observer, port())).response.result_int(),
      410);
  // Not a WebSocket request: still 400, whatever the link.
  EXPECT_EQ(raw_exchange(port(), plain_get("/ws/" + ended.observer, port())).response.result_int(),
            400);
}

TEST_F(RoomUnavailableTest, AFullRoomIsNotFinal) {
  const auto room = create_room();
  std::vector<std::unique_ptr<TestSocket>> operators;
  for (std::size_t i = 0; i < kRoomMediaSocketLimit; ++i) {
    operators.push_back(std::make_unique<TestSocket>());
    join(*operators.back(), room.media);
  }
  TestSocket one_more;
  EXPECT_EQ(one_more.open(port(), "/ws/" + room.media), 429);
}

TEST_F(RoomUnavailableTest, TheFinalCloseHoldsNoPlaceOnceDone) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(told_room_unavailable(port(), "0123456789abcdef0123456789abcdef")) << i;
  }
  // Every connection, the closed sockets' included, has given its place back.
  EXPECT_TRUE(eventually([&] { return server_->connections()->size() == 0; }));
}

}  // namespace
}  // namespace koravent::relay
