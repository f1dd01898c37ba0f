// A link whose room is gone for good: its socket is accepted and closed at once with 4404
// "room-unavailable", which a page can tell from a lost connection; its page in a browser keeps
// the LAN room's answers. A role with no free place is told so the same way, with 4429
// "room-full", which is not final.
#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class RoomUnavailableTest : public RelayTest {
 protected:
  // Every place of the room's operator link taken.
  std::vector<std::unique_ptr<TestSocket>> fill_operator_places(const CreatedRoom& room) {
    std::vector<std::unique_ptr<TestSocket>> operators;
    for (std::size_t i = 0; i < kRoomMediaSocketLimit; ++i) {
      operators.push_back(std::make_unique<TestSocket>());
      join(*operators.back(), room.media);
    }
    return operators;
  }
};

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

TEST_F(RoomUnavailableTest, AFullRoleIsToldSoAndItsNextTryTakesAFreedPlace) {
  const auto room = create_room();
  auto operators = fill_operator_places(room);
  // Told, and told again: a refused socket never takes the place it asked for.
  EXPECT_TRUE(told_room_full(port(), room.media));
  EXPECT_TRUE(told_room_full(port(), room.media));

  TestSocket viewer;
  join(viewer, room.observer);
  operators.pop_back();  // one operator leaves
  // Until the relay has seen that socket go, a new one is still refused; then it is in the room,
  // where the viewer's request for a snapshot reaches it.
  bool in_room = false;
  for (int attempt = 0; attempt < 50 && !in_room; ++attempt) {
    TestSocket candidate;
    join(candidate, room.media);
    clocks_.advance(1s);  // one request a second reaches the operators
    ASSERT_TRUE(viewer.send(frame(room, uuid_number(7), {{"type", "request-snapshot"}})));
    const auto heard = candidate.receive();
    if (heard) {
      EXPECT_EQ(type_of(heard), "request-snapshot");
      in_room = true;
    } else {
      ASSERT_TRUE(candidate.got_close_frame()) << attempt;
      EXPECT_EQ(candidate.close_reason().code, kRoomFull.code) << attempt;
    }
  }
  EXPECT_TRUE(in_room);
}

TEST_F(RoomUnavailableTest, RefusedSocketsHoldNoPlaceOnceDone) {
  const auto room = create_room();
  auto operators = fill_operator_places(room);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(told_room_unavailable(port(), "0123456789abcdef0123456789abcdef")) << i;
    EXPECT_TRUE(told_room_full(port(), room.media)) << i;
  }
  // Every connection of a refused socket has given its place back: only the operators' stay.
  EXPECT_TRUE(eventually([&] { return server_->connections()->size() == operators.size(); }));
}

}  // namespace
}  // namespace koravent::relay
