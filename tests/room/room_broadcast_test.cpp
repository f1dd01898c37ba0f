#include "room/room_broadcast.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// Receivers take on their own threads while another thread sends and some leave half-way: each
// one that stays gets every text once, in order, and leaving never races a send.
TEST(RoomBroadcast, ReceiversTakeOnTheirOwnThreadsWhileTextsAreSent) {
  constexpr int kTexts = 2000;
  constexpr int kReceivers = 6;
  RoomBroadcast channel(kTexts);
  std::vector<std::shared_ptr<RoomBroadcast::Receiver>> receivers;
  for (int r = 0; r < kReceivers; ++r) receivers.push_back(channel.subscribe([] {}));

  std::atomic<bool> sent_all{false};
  std::vector<std::vector<int>> taken(kReceivers);
  std::vector<std::thread> takers;
  for (int r = 0; r < kReceivers; ++r) {
    takers.emplace_back([&, r] {
      const bool leaves = r % 2 == 1;
      // Bounded in time: a stuck channel fails the counts below instead of hanging.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < deadline) {
        if (leaves && taken[r].size() == kTexts / 2) {
          receivers[r]->close();
          return;
        }
        const bool done = sent_all.load();
        auto next = receivers[r]->take();
        if (next.next == RoomBroadcast::Next::Text) {
          taken[r].push_back(std::stoi(*next.text));
        } else if (done) {
          return;
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
      }
    });
  }
  for (int i = 0; i < kTexts; ++i) channel.send(text(i));
  sent_all = true;
  for (auto& taker : takers) taker.join();

  for (int r = 0; r < kReceivers; ++r) {
    const std::size_t expected = r % 2 == 1 ? kTexts / 2 : kTexts;
    ASSERT_EQ(taken[r].size(), expected) << "receiver " << r;
    for (std::size_t i = 0; i < taken[r].size(); ++i) ASSERT_EQ(taken[r][i], static_cast<int>(i));
  }
  EXPECT_EQ(channel.receiver_count(), static_cast<std::size_t>(kReceivers / 2));
}

}  // namespace
}  // namespace koravent::room
