// The relay's rooms: creation with the account's and the relay's limits, links by token, the
// places of a room's sockets, and the ends a room comes to (its 12 hours, its operator gone for
// 60 minutes, nobody joining within 10 minutes, making way for a new room of its account), all
// on an injected clock.
#include <gtest/gtest.h>

#include "services/relay/relay_rooms.h"

namespace koravent::relay {
namespace {

using namespace std::chrono_literals;

const server::MonotonicInstant kStart{std::chrono::hours(1000)};

std::shared_ptr<RelayRoom> made(std::variant<std::shared_ptr<RelayRoom>, CreationRefusal> made) {
  auto* room = std::get_if<std::shared_ptr<RelayRoom>>(&made);
  EXPECT_NE(room, nullptr);
  return room != nullptr ? *room : nullptr;
}

unsigned refusal_of(const std::variant<std::shared_ptr<RelayRoom>, CreationRefusal>& made) {
  const auto* refused = std::get_if<CreationRefusal>(&made);
  return refused != nullptr ? refused->status : 0;
}

std::string_view refusal_text(
    const std::variant<std::shared_ptr<RelayRoom>, CreationRefusal>& made) {
  const auto* refused = std::get_if<CreationRefusal>(&made);
  return refused != nullptr ? refused->message : std::string_view("created");
}

unsigned link_status(const RelayRooms& rooms, std::string_view token,
                     server::MonotonicInstant now) {
  const auto found = rooms.find(token, now);
  if (const auto* refused = std::get_if<LinkRefusal>(&found)) return refused->status;
  return 200;
}

TEST(RelayRooms, ARoomHasAHyphenatedIdAndFourLinksWithTheirRoles) {
  RelayRooms rooms;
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

TEST(RelayRooms, EveryRoomHoldsItsAccountsPlaceUntilItEnds) {
  RelayRooms rooms({.rooms_per_account = 3});
  const auto operated = made(rooms.create("account-1", "collaboration", kStart));
  const auto watched = made(rooms.create("account-1", "internet-display", kStart));
  const auto unjoined = made(rooms.create("account-1", "collaboration", kStart + 1min));
  ASSERT_TRUE(operated && watched && unjoined);
  ASSERT_TRUE(operated->admit("media", kStart + 2min));
  ASSERT_TRUE(watched->admit("observer", kStart + 2min));
  // Operated or not, joined or not, each holds its place.
  EXPECT_EQ(refusal_text(rooms.create("account-1", "collaboration", kStart + 2min)),
            kAccountRoomsFullText);
  EXPECT_EQ(refusal_of(rooms.create("account-2", "collaboration", kStart + 2min)), 0u);

  // The room nobody joined is over after its 10 minutes.
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 11min - 1ns)), 429u);
  const auto fourth = made(rooms.create("account-1", "collaboration", kStart + 11min));
  ASSERT_TRUE(fourth && fourth->admit("observer", kStart + 11min));
  // The room watched without its operator counts for its whole hour.
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 60min - 1ns)), 429u);
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 60min)), 0u);
  EXPECT_FALSE(operated->ended()) << "nothing makes way: no operator has left";
  // An ended room's place is free at once.
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 60min)), 429u);
  operated->end(nullptr, kStart + 60min);
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 60min)), 0u);
}

TEST(RelayRooms, ARoomWhoseOperatorHasLeftMakesWayForANewRoomOfItsAccount) {
  RelayRooms rooms({.rooms_per_account = 3});
  std::vector<std::shared_ptr<RelayRoom>> held;
  std::vector<std::uint64_t> operators;
  for (int i = 0; i < 3; ++i) {
    held.push_back(made(rooms.create("account-1", "internet-display", kStart)));
    ASSERT_TRUE(held.back());
    const auto socket = held.back()->admit("media", kStart);
    ASSERT_TRUE(socket);
    operators.push_back(*socket);
  }
  const auto& left_first = held[0];
  const auto& left_later = held[1];
  left_first->leave(operators[0], kStart + 1min);
  left_later->leave(operators[1], kStart + 2min);

  // Gone for less than 30 s, an operator may be coming back.
  EXPECT_EQ(refusal_text(rooms.create("account-1", "collaboration", kStart + 1min + 29s)),
            kAccountRoomsFullText);
  EXPECT_FALSE(left_first->ended());
  // The room whose operator has been gone longest ends for the new one, then the next.
  const auto now = kStart + 2min + 30s;
  ASSERT_TRUE(made(rooms.create("account-1", "collaboration", now)));
  EXPECT_TRUE(left_first->ended());
  EXPECT_FALSE(left_later->ended());
  EXPECT_EQ(link_status(rooms, left_first->credentials().observer_token, now), 410u);
  ASSERT_TRUE(made(rooms.create("account-1", "collaboration", now)));
  EXPECT_TRUE(left_later->ended());
  // Rooms with their operator, and new rooms whose operator has not come yet, never make way.
  EXPECT_EQ(refusal_text(rooms.create("account-1", "collaboration", now + 9min)),
            kAccountRoomsFullText);
  EXPECT_FALSE(held[2]->ended());
}

TEST(RelayRooms, OnlyARoomThatStillHoldsAPlaceMakesWay) {
  RelayRooms rooms({.rooms_per_account = 1});
  const auto operated = [&](server::MonotonicInstant from, server::MonotonicInstant until) {
    const auto room = made(rooms.create("account-1", "collaboration", from));
    const auto socket = room ? room->admit("media", from) : std::nullopt;
    if (socket) room->leave(*socket, until);
    return socket ? room : nullptr;
  };
  // Its operator gone for the hour, the first no longer holds a place, though no housekeeping
  // has ended it yet; the second takes the account's place.
  const auto over = operated(kStart, kStart + 1min);
  const auto second = operated(kStart + 61min, kStart + 62min);
  ASSERT_TRUE(over && second);
  ASSERT_FALSE(over->ended());

  // The first's operator left earlier, but ending it would free nothing.
  const auto now = kStart + 62min + kReplaceableAfter;
  ASSERT_TRUE(made(rooms.create("account-1", "collaboration", now)));
  EXPECT_TRUE(second->ended());
  EXPECT_EQ(refusal_text(rooms.create("account-1", "collaboration", now)), kAccountRoomsFullText);
}

TEST(RelayRooms, ARestartedProgramMakesItsRoomAndEightDisplayLinksAgainAtOnce) {
  RelayRooms rooms;
  // The program runs with its room and eight display links, restarts (its sockets drop; the
  // rooms live on for an hour) and makes them again, four times within a few minutes.
  auto now = kStart;
  for (int run = 0; run < 4; ++run) {
    for (int i = 0; i < 9; ++i) {
      const auto room =
          made(rooms.create("account-1", i == 0 ? "collaboration" : "internet-display", now));
      ASSERT_TRUE(room) << run << " " << i;
      const auto socket = room->admit("media", now);
      ASSERT_TRUE(socket);
      room->leave(*socket, now + 30s);
    }
    now += 1min;
  }
}

TEST(RelayRooms, AnAccountCreatesAtMost120RoomsAnHour) {
  RelayRooms rooms({.rooms_per_account = 1'000});
  for (int i = 0; i < static_cast<int>(kAccountRoomsPerHour); ++i) {
    ASSERT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + i * 10s)), 0u) << i;
  }
  EXPECT_EQ(refusal_text(rooms.create("account-1", "collaboration", kStart + 1h - 1ns)),
            kAccountRateText);
  EXPECT_EQ(refusal_of(rooms.create("account-2", "collaboration", kStart + 1h - 1ns)), 0u);
  // The first creation is an hour old: one more may come, not two.
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 1h)), 0u);
  EXPECT_EQ(refusal_of(rooms.create("account-1", "collaboration", kStart + 1h)), 429u);
}

TEST(RelayRooms, TheRelayHoldsAtMostMaxRoomsRoomsThatHaveNotEnded) {
  RelayRooms rooms({.rooms_per_account = 32, .rooms = 3});
  std::vector<std::shared_ptr<RelayRoom>> held;
  for (const char* account : {"account-1", "account-2", "account-3"}) {
    held.push_back(made(rooms.create(account, "collaboration", kStart)));
    ASSERT_TRUE(held.back());
  }
  EXPECT_EQ(refusal_text(rooms.create("account-4", "collaboration", kStart)), kRelayFullText);
  // Counted again by the housekeeping once a room has ended.
  ASSERT_TRUE(held.front()->admit("media", kStart));
  held.front()->end(nullptr, kStart);
  rooms.tick(kStart);
  EXPECT_EQ(refusal_of(rooms.create("account-4", "collaboration", kStart)), 0u);
}

TEST(RelayRooms, ARoomGivesItsPlaceInTheRelayBackWhenItEndsWithoutWaitingForTheHousekeeping) {
  RelayRooms rooms({.rooms_per_account = 1, .rooms = 2});
  const auto first = made(rooms.create("account-1", "collaboration", kStart));
  const auto second = made(rooms.create("account-2", "collaboration", kStart));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(refusal_text(rooms.create("account-3", "collaboration", kStart)), kRelayFullText);
  // Ended by its operator between two ticks: the place is free at once.
  first->end(nullptr, kStart + 1s);
  const auto third = made(rooms.create("account-3", "collaboration", kStart + 1s));
  ASSERT_TRUE(third);
  EXPECT_EQ(refusal_text(rooms.create("account-4", "collaboration", kStart + 1s)), kRelayFullText);

  // A room that makes way for its account's new one leaves the count once, not twice.
  const auto socket = second->admit("media", kStart + 1s);
  ASSERT_TRUE(socket);
  second->leave(*socket, kStart + 2s);
  const auto now = kStart + 2s + kReplaceableAfter;
  ASSERT_TRUE(made(rooms.create("account-2", "collaboration", now)));
  EXPECT_TRUE(second->ended());
  EXPECT_EQ(refusal_text(rooms.create("account-4", "collaboration", now)), kRelayFullText);
  rooms.tick(now);
  EXPECT_EQ(refusal_text(rooms.create("account-4", "collaboration", now)), kRelayFullText);
}

TEST(RelayRooms, ARoomKeepsPlacesForItsOperatorAndItsTeamThatViewersNeverTake) {
  RelayRooms rooms;
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  EXPECT_EQ(kRoomSharedSockets, 928u);
  // The viewers come first and take every place they may.
  for (std::size_t i = 0; i < kRoomSharedSockets; ++i) {
    ASSERT_TRUE(room->admit("observer", kStart)) << i;
  }
  EXPECT_FALSE(room->admit("observer", kStart));

  std::vector<std::uint64_t> media;
  for (int i = 0; i < 8; ++i) media.push_back(room->admit("media", kStart).value_or(0));
  EXPECT_FALSE(room->admit("media", kStart));
  for (std::size_t i = 0; i < kRoomTeamSocketReserve; ++i) {
    ASSERT_TRUE(room->admit(i % 2 == 0 ? "pastor" : "protocol", kStart)) << i;
  }
  EXPECT_FALSE(room->admit("pastor", kStart));
  room->leave(media.front(), kStart);
  room->leave(media.front(), kStart);  // a second leave gives nothing back
  EXPECT_TRUE(room->admit("media", kStart));
  EXPECT_FALSE(room->admit("media", kStart));
  EXPECT_FALSE(room->admit("observer", kStart));
}

TEST(RelayRooms, TeamSocketsBeyondTheirReserveShareTheViewersPlaces) {
  RelayRooms rooms;
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  std::vector<std::uint64_t> team;
  for (std::size_t i = 0; i < kRoomTeamSocketReserve + 2; ++i) {
    team.push_back(room->admit("protocol", kStart).value_or(0));
    ASSERT_NE(team.back(), 0u) << i;
  }
  for (std::size_t i = 0; i < kRoomSharedSockets - 2; ++i) {
    ASSERT_TRUE(room->admit("observer", kStart)) << i;
  }
  EXPECT_FALSE(room->admit("observer", kStart));
  EXPECT_FALSE(room->admit("pastor", kStart));
  // A team socket leaving frees a shared place, which a viewer may take.
  room->leave(team.back(), kStart);
  EXPECT_TRUE(room->admit("observer", kStart));
  EXPECT_FALSE(room->admit("observer", kStart));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(room->admit("media", kStart)) << i;
}

// However many of a room's places are free, its team links take at most 128 of them: one
// account's team cannot take a room's whole crowd of places.
TEST(RelayRooms, ARoomsTeamLinksTakeAtMost128Sockets) {
  RelayRooms rooms;
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  for (std::size_t i = 0; i < kRoomTeamSocketLimit; ++i) {
    ASSERT_TRUE(room->admit(i % 2 == 0 ? "pastor" : "protocol", kStart)) << i;
  }
  EXPECT_FALSE(room->admit("pastor", kStart));
  EXPECT_FALSE(room->admit("protocol", kStart));
  // The viewers keep the shared places the team did not take.
  for (std::size_t i = 0; i < kRoomSharedSockets - (kRoomTeamSocketLimit - kRoomTeamSocketReserve);
       ++i) {
    ASSERT_TRUE(room->admit("observer", kStart)) << i;
  }
  EXPECT_FALSE(room->admit("observer", kStart));
  EXPECT_TRUE(room->admit("media", kStart));
}

TEST(RelayRooms, RoomsEndAfterTwelveHoursOrAnHourWithoutTheirOperator) {
  const struct {
    const char* name;
    const char* first_socket;
    std::chrono::seconds quiet_before;  // ends after this, not at it minus one second
    std::chrono::seconds ends_at;
  } cases[] = {
      {"operator connected all along", "media", 43'199s, 43'200s},
      {"watched, operator never came", "observer", 3'599s, 3'600s},
  };
  for (const auto& c : cases) {
    RelayRooms rooms;
    const auto room = made(rooms.create("account-1", "collaboration", kStart));
    ASSERT_TRUE(room);
    room->admit(c.first_socket, kStart);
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

TEST(RelayRooms, ARoomNobodyJoinsWithinTenMinutesEndsAndIsForgotten) {
  RelayRooms rooms;
  const auto unjoined = made(rooms.create("account-1", "collaboration", kStart));
  const auto joined = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(unjoined && joined);
  joined->admit("observer", kStart + 9min);
  rooms.tick(kStart + 10min - 1ns);
  EXPECT_FALSE(unjoined->ended());
  rooms.tick(kStart + 10min);
  EXPECT_TRUE(unjoined->ended());
  EXPECT_FALSE(joined->ended());
  // Nobody holds its links: they are forgotten at once, not kept for 12 hours.
  rooms.tick(kStart + 10min);
  EXPECT_EQ(rooms.size(), 1u);
  EXPECT_EQ(link_status(rooms, unjoined->credentials().observer_token, kStart + 10min), 404u);
}

TEST(RelayRooms, TheHourWithoutAnOperatorCountsFromItsLastSocketsEnd) {
  RelayRooms rooms;
  const auto room = made(rooms.create("account-1", "collaboration", kStart));
  ASSERT_TRUE(room);
  const auto first = room->admit("media", kStart + 5min);
  const auto second = room->admit("media", kStart + 5min);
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
  RelayRooms rooms;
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
