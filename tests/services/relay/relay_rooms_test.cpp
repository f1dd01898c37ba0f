// The relay's rooms: creation with the per-account limit, links by token, and the ends a room
// comes to (its 12 hours, its operator gone for 60 minutes), all on an injected clock.
#include <gtest/gtest.h>

#include "services/relay/relay_rooms.h"

namespace koravent::relay {
namespace {

using namespace std::chrono_literals;

const room::MonotonicInstant kStart{std::chrono::hours(1000)};

std::shared_ptr<RelayRoom> made(std::variant<std::shared_ptr<RelayRoom>, CreationRefusal> made) {
  auto* room = std::get_if<std::shared_ptr<RelayRoom>>(&made);
  EXPECT_NE(room, nullptr);
  return room != nullptr ? *room : nullptr;
}

unsigned refusal_of(const std::variant<std::shared_ptr<RelayRoom>, CreationRefusal>& made) {
  const auto* refused = std::get_if<CreationRefusal>(&made);
  return refused != nullptr ? refused->status : 0;
}

unsigned link_status(const RelayRooms& rooms, std::string_view token, room::MonotonicInstant now) {
  const auto found = rooms.find(token, now);
  if (const auto* refused = std::get_if<LinkRefusal>(&found)) return refused->status;
  return 200;
}

TEST(RelayRooms, ARoomHasAHyphenatedIdAndFourLinksWithTheirRoles) {
  RelayRooms rooms(32);
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  EXPECT_EQ(room->id().size(), 36u);
  EXPECT_EQ(room->id()[14], '4');  // version 4
  EXPECT_EQ(room->id(), hyphenated_uuid(room->credentials().session_id));
  const struct {
    const std::string& token;
    const char* role;
  } links[] = {{room->credentials().media_token, "media"},
               {room->credentials().protocol_token, "protocol"},
               {room->credentials().pastor_token, "pastor"},
               {room->credentials().observer_token, "observer"}};
  for (const auto& link : links) {
    const auto found = rooms.find(link.token, kStart);
    ASSERT_TRUE(std::holds_alternative<RoomLink>(found)) << link.role;
    EXPECT_EQ(std::get<RoomLink>(found).role, link.role);
    EXPECT_EQ(std::get<RoomLink>(found).room, room);
  }
  EXPECT_EQ(link_status(rooms, "0123456789abcdef0123456789abcdef", kStart), 404u);
}

TEST(RelayRooms, OnlyRoomsWithAConnectedOperatorCountAgainstTheAccountsLimit) {
  RelayRooms rooms(2);
  const auto first = made(rooms.create("account-1", "collaboration", kStart));
  const auto second = made(rooms.create("account-1", "collaboration", kStart));
  // Without media sockets neither counts: a restarted desktop makes its links again at once.
  const auto third = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(first && second && third);

  ASSERT_TRUE(first->admit("media", kStart));
  ASSERT_TRUE(second->admit("media", kStart));
  ASSERT_TRUE(third->admit("observer", kStart));
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart)), 429u);
  EXPECT_EQ(refusal_of(rooms.create("account-2", "collaboration", kStart)), 0u);

  // An ended room's slot is free at once.
  first->end(nullptr, kStart);
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart)), 0u);
}

TEST(RelayRooms, ARoomTakesAThousandSocketsOfWhichEightMedia) {
  RelayRooms rooms(32);
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  std::vector<std::uint64_t> media;
  for (int i = 0; i < 8; ++i) media.push_back(room->admit("media", kStart).value_or(0));
  EXPECT_FALSE(room->admit("media", kStart));
  for (int i = 8; i < 1'000; ++i) ASSERT_TRUE(room->admit("observer", kStart)) << i;
  EXPECT_FALSE(room->admit("observer", kStart));
  room->leave(media.front(), kStart);
  room->leave(media.front(), kStart);  // a second leave gives nothing back
  EXPECT_TRUE(room->admit("media", kStart));
  EXPECT_FALSE(room->admit("observer", kStart));
}

TEST(RelayRooms, RoomsEndAfterTwelveHoursOrAnHourWithoutTheirOperator) {
  const struct {
    const char* name;
    bool operator_stays;
    std::chrono::seconds quiet_before;  // ends after this, not at it minus one second
    std::chrono::seconds ends_at;
  } cases[] = {
      {"operator connected all along", true, 43'199s, 43'200s},
      {"operator never came", false, 3'599s, 3'600s},
  };
  for (const auto& c : cases) {
    RelayRooms rooms(32);
    const auto room = made(rooms.create("account-1", "collaboration", kStart));
    ASSERT_TRUE(room);
    if (c.operator_stays) room->admit("media", kStart);
    rooms.tick(kStart + c.quiet_before);
    EXPECT_FALSE(room->ended()) << c.name;
    EXPECT_EQ(link_status(rooms, room->credentials().observer_token, kStart + c.quiet_before), 200u)
        << c.name;
    rooms.tick(kStart + c.ends_at);
    EXPECT_TRUE(room->ended()) << c.name;
    EXPECT_EQ(link_status(rooms, room->credentials().observer_token, kStart + c.ends_at), 410u)
        << c.name;
    // Remembered for 12 hours after its end, then forgotten.
    rooms.tick(kStart + c.ends_at + 43'199s);
    EXPECT_EQ(rooms.size(), 1u) << c.name;
    rooms.tick(kStart + c.ends_at + 43'200s);
    EXPECT_EQ(rooms.size(), 0u) << c.name;
    EXPECT_EQ(link_status(rooms, room->credentials().observer_token, kStart + c.ends_at + 43'200s),
              404u)
        << c.name;
  }
}

TEST(RelayRooms, TheHourWithoutAnOperatorCountsFromItsLastSocketsEnd) {
  RelayRooms rooms(32);
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  const auto first = room->admit("media", kStart + 50min);
  const auto second = room->admit("media", kStart + 50min);
  ASSERT_TRUE(first && second);
  room->leave(*first, kStart + 70min);
  rooms.tick(kStart + 200min);
  EXPECT_FALSE(room->ended());  // one operator socket is still there
  room->leave(*second, kStart + 200min);
  rooms.tick(kStart + 259min);
  EXPECT_FALSE(room->ended());
  rooms.tick(kStart + 260min);
  EXPECT_TRUE(room->ended());
}

TEST(RelayRooms, AnInternetDisplaysPastorAndProtocolLinksOnlyWatch) {
  RelayRooms rooms(32);
  const auto display = made(rooms.create("account-1", "internet-display", kStart));
  const auto collaboration = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(display && collaboration);
  for (const char* role : {"pastor", "protocol"}) {
    EXPECT_EQ(display->permitted_role(role), "observer");
    EXPECT_EQ(collaboration->permitted_role(role), role);
  }
  EXPECT_EQ(display->permitted_role("media"), "media");
}

}  // namespace
}  // namespace koravent::relay
