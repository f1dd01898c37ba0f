// The relay's places for viewer and team sockets, over all its rooms.
#include "services/relay/socket_places.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <vector>

namespace koravent::relay {
namespace {

server::ConnectionSource client(const char* address) {
  return server::connection_source(boost::asio::ip::make_address(address));
}

TEST(SocketPlaces, TheRelayKeepsATenthFromViewersAndATwentiethFromViewersAndTeamLinks) {
  const auto limits = socket_limits(20'000, 100, 256);
  EXPECT_EQ(limits.viewers, 18'000u);
  EXPECT_EQ(limits.viewers_and_team, 19'000u);
  EXPECT_EQ(kept_for_operators(60), 3u);
  EXPECT_EQ(kept_for_operators(10), 1u);
  EXPECT_EQ(socket_limits(60, 100, 256).viewers_and_team, 57u);
}

// Viewers by client address and in all, team sockets by account, and both together below the
// places kept for operators and room creation: whoever comes first, the others' caps hold.
TEST(SocketPlaces, ViewersAndTeamLinksShareWhatOperatorsDoNotKeep) {
  SocketPlaces places(
      {.viewers = 6, .viewers_per_address = 3, .viewers_and_team = 8, .team_per_account = 3});
  std::vector<SocketPlaces::Place> held;
  const auto take_viewer = [&](const char* address) {
    auto place = places.take_viewer(client(address));
    if (place) held.push_back(std::move(*place));
    return place.has_value();
  };
  const auto take_team = [&](const char* account) {
    auto place = places.take_team(account);
    if (place) held.push_back(std::move(*place));
    return place.has_value();
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(take_viewer("192.0.2.1")) << i;
  EXPECT_FALSE(take_viewer("192.0.2.1")) << "the address's share";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(take_viewer("192.0.2.2")) << i;
  EXPECT_FALSE(take_viewer("192.0.2.3")) << "every viewer's place";
  ASSERT_TRUE(take_team("account-1"));
  ASSERT_TRUE(take_team("account-1"));
  EXPECT_FALSE(take_team("account-2")) << "viewers and team links hold all they may";
  EXPECT_EQ(places.viewers(), 6u);
  EXPECT_EQ(places.team(), 2u);

  // A viewer leaving frees a place a team link may take, up to its account's share.
  held.front().give_back();
  ASSERT_TRUE(take_team("account-1"));
  held[1].give_back();
  EXPECT_FALSE(take_team("account-1")) << "the account's share";
  EXPECT_TRUE(take_team("account-2"));
  held.clear();
  EXPECT_EQ(places.viewers(), 0u);
  EXPECT_EQ(places.team(), 0u);
}

}  // namespace
}  // namespace koravent::relay
