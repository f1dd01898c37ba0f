#include "room/room_broadcast.h"

#include <gtest/gtest.h>

namespace koravent::room {
namespace {

RoomText text(int n) {
  return std::make_shared<const std::string>(std::to_string(n));
}

TEST(RoomBroadcast, AReceiverMayLag128TextsAndIsDroppedAtThe129th) {
  RoomBroadcast channel(128);
  EXPECT_EQ(channel.send(text(0)), 0u) << "nobody subscribed: the text is lost";

  int wakes = 0;
  auto behind = channel.subscribe([&wakes] { ++wakes; });
  auto keeping_up = channel.subscribe([] {});
  EXPECT_EQ(behind->take().next, RoomBroadcast::Next::Empty);  // asks for a wake
  for (int i = 1; i <= 128; ++i) {
    channel.send(text(i));
    auto taken = keeping_up->take();
    ASSERT_EQ(taken.next, RoomBroadcast::Next::Text);
    EXPECT_EQ(*taken.text, std::to_string(i));
  }
  EXPECT_EQ(wakes, 1) << "one wake per empty take";
  EXPECT_FALSE(behind->fell_behind());

  channel.send(text(129));
  EXPECT_EQ(wakes, 2) << "falling behind wakes the receiver at once";
  EXPECT_TRUE(behind->fell_behind());
  EXPECT_EQ(behind->take().next, RoomBroadcast::Next::FellBehind);
  EXPECT_EQ(*keeping_up->take().text, "129");

  keeping_up->close();
  EXPECT_EQ(keeping_up->take().next, RoomBroadcast::Next::Closed);
  behind.reset();
  EXPECT_EQ(channel.receiver_count(), 0u);
}

}  // namespace
}  // namespace koravent::room
