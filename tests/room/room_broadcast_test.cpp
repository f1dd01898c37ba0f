#include "room/room_broadcast.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace koravent::room {
namespace {

using namespace std::chrono_literals;

const server::MonotonicInstant kStart{std::chrono::hours(1)};

RoomText text(int n) {
  return std::make_shared<const std::string>(std::to_string(n));
}

// Every text the receiver holds, taken.
std::vector<std::string> take_all(RoomBroadcast::Receiver& receiver) {
  std::vector<std::string> texts;
  for (auto taken = receiver.take(); taken.next == RoomBroadcast::Next::Text;
       taken = receiver.take()) {
    texts.push_back(*taken.text);
  }
  return texts;
}

// A writer that has not had its turn yet is not behind, however many texts a burst brings;
// it is behind once its backlog passes the texts or bytes it may hold, or once texts have waited
// the stall time without it taking any. Falling behind wakes it at once, and it gets nothing
// more.
TEST(RoomBroadcast, AWriterIsBehindOnlyPastItsBacklogOrAfterStalling) {
  const RoomBacklogLimits limits;
  EXPECT_EQ(limits.texts, 4'096u);
  EXPECT_EQ(limits.bytes, 4u * 1024 * 1024);
  EXPECT_EQ(limits.stall, 30s);
  const auto of_size = [](std::size_t frame_size) {
    // A text of up to 125 bytes has a two-byte header; a longer one (to 65,535) four; longer
    // ones ten.
    const std::size_t header = frame_size <= 127 ? 2 : frame_size <= 65'539 ? 4 : 10;
    return std::make_shared<const std::string>(frame_size - header, 'x');
  };
  struct Step {
    RoomText text;
    std::chrono::milliseconds after;  // since the burst began
  };
  const struct {
    const char* name;
    std::vector<Step> kept;  // all held, the writer never taking
    Step behind;             // the one that leaves it behind
  } cases[] = {
      {"4,096 texts at once", std::vector<Step>(4'096, Step{text(1), 0ms}), {text(2), 0ms}},
      {"4 MiB at once", std::vector<Step>(4, Step{of_size(1024 * 1024), 0ms}), {text(1), 0ms}},
      {"30 s without a take", {{text(1), 0ms}, {text(2), 29'999ms}}, {text(3), 30'000ms}},
  };
  for (const auto& c : cases) {
    RoomBroadcast channel;
    int wakes = 0;
    auto behind = channel.subscribe(Reader::viewer, [&wakes] { ++wakes; });
    auto reading = channel.subscribe(Reader::viewer, [] {});
    EXPECT_EQ(behind->take().next, RoomBroadcast::Next::Empty) << c.name;  // asks for a wake
    for (const auto& step : c.kept) {
      channel.send(step.text, kStart + step.after);
      ASSERT_FALSE(behind->fell_behind()) << c.name;
      take_all(*reading);
    }
    EXPECT_EQ(wakes, 1) << c.name << ": one wake per empty take";

    channel.send(c.behind.text, kStart + c.behind.after);
    EXPECT_TRUE(behind->fell_behind()) << c.name;
    EXPECT_EQ(wakes, 2) << c.name << ": falling behind wakes the receiver at once";
    EXPECT_EQ(behind->take().next, RoomBroadcast::Next::FellBehind) << c.name;
    channel.send(text(9), kStart + c.behind.after);
    EXPECT_EQ(wakes, 2) << c.name << ": nothing more for it";
    EXPECT_FALSE(reading->fell_behind()) << c.name;
    EXPECT_EQ(take_all(*reading).back(), "9") << c.name;
  }
}

// A writer that keeps taking, however slowly, with texts always waiting, is never stalled.
TEST(RoomBroadcast, AWriterThatKeepsTakingIsNeverStalled) {
  RoomBroadcast channel;
  auto slow = channel.subscribe(Reader::viewer, [] {});
  for (int second = 0; second < 120; ++second) {
    channel.send(text(second), kStart + std::chrono::seconds(second));
    channel.send(text(second), kStart + std::chrono::seconds(second));
    // One text taken every 6 s: the backlog grows, the writer moves.
    if (second % 6 == 5) ASSERT_EQ(slow->take().next, RoomBroadcast::Next::Text) << second;
    ASSERT_FALSE(slow->fell_behind()) << second;
  }
  slow->close();
  EXPECT_EQ(slow->take().next, RoomBroadcast::Next::Closed);
  slow.reset();
  EXPECT_EQ(channel.receiver_count(), 0u);
  EXPECT_EQ(channel.send(text(0), kStart), 0u) << "nobody subscribed: the text is lost";
}

// A text reaches the kinds of reader it is for, and its sender's own receiver whatever kind that
// is, once.
TEST(RoomBroadcast, ATextReachesItsReadersAndItsSender) {
  RoomBroadcast channel;
  auto media = channel.subscribe(Reader::media, [] {});
  auto team = channel.subscribe(Reader::team, [] {});
  auto viewer = channel.subscribe(Reader::viewer, [] {});
  auto other_viewer = channel.subscribe(Reader::viewer, [] {});
  const Readers media_and_team = readers(Reader::media) | readers(Reader::team);
  const struct {
    const char* name;
    Readers to;
    const RoomBroadcast::Receiver* sender;
    std::size_t delivered;
    std::vector<bool> reached;  // media, team, viewer, other viewer
  } cases[] = {
      {"to everyone", kEveryReader, nullptr, 4, {true, true, true, true}},
      {"to the operator", readers(Reader::media), nullptr, 1, {true, false, false, false}},
      {"a viewer's to nobody else", 0, viewer.get(), 1, {false, false, true, false}},
      {"a viewer's to the operator",
       readers(Reader::media),
       viewer.get(),
       2,
       {true, false, true, false}},
      {"the team's to the team", media_and_team, team.get(), 2, {true, true, false, false}},
  };
  int n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(channel.send(text(++n), kStart, c.to, c.sender), c.delivered) << c.name;
    RoomBroadcast::Receiver* receivers[] = {media.get(), team.get(), viewer.get(),
                                            other_viewer.get()};
    for (std::size_t r = 0; r < std::size(receivers); ++r) {
      const auto got = take_all(*receivers[r]);
      EXPECT_EQ(got, c.reached[r] ? std::vector<std::string>{std::to_string(n)}
                                  : std::vector<std::string>{})
          << c.name << ", receiver " << r;
    }
  }
}

// Receivers take on their own threads while another thread sends and some leave half-way: each
// one that stays gets every text once, in order, and leaving never races a send.
TEST(RoomBroadcast, ReceiversTakeOnTheirOwnThreadsWhileTextsAreSent) {
  constexpr int kTexts = 2000;
  constexpr int kReceivers = 6;
  RoomBroadcast channel;
  std::vector<std::shared_ptr<RoomBroadcast::Receiver>> receivers;
  for (int r = 0; r < kReceivers; ++r) receivers.push_back(channel.subscribe(Reader::team, [] {}));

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
  for (int i = 0; i < kTexts; ++i) channel.send(text(i), kStart);
  sent_all = true;
  for (auto& taker : takers) taker.join();

  for (int r = 0; r < kReceivers; ++r) {
    const std::size_t expected = r % 2 == 1 ? kTexts / 2 : kTexts;
    ASSERT_EQ(taken[r].size(), expected) << "receiver " << r;
    for (std::size_t i = 0; i < taken[r].size(); ++i) ASSERT_EQ(taken[r][i], static_cast<int>(i));
  }
  EXPECT_EQ(channel.receiver_count(), static_cast<std::size_t>(kReceivers / 2));
}

// What goes to one receiver alone (its own frames back, when nobody else reads them) is bounded
// far below what it may hold of frames it shares: past that bound it is behind, while shared
// frames of the same size are still taken.
TEST(RoomBroadcast, AReceiverHoldsLittleOfWhatGoesToItAlone) {
  RoomBacklogLimits limits;
  limits.own_bytes = 1'000;
  RoomBroadcast channel(limits);
  int wakes = 0;
  auto sender = channel.subscribe(Reader::viewer, [&wakes] { ++wakes; });
  auto other = channel.subscribe(Reader::viewer, [] {});
  const auto of_bytes = [](std::size_t size) {
    return std::make_shared<const std::string>(size, 'x');
  };
  // Shared: 3,000 bytes waiting, far past the own bound, and still held.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(channel.send(of_bytes(296), kStart), 2u);
  EXPECT_FALSE(sender->fell_behind());
  // To the sender alone: 300, 600, then 900 bytes (with their headers) fit; 1,200 do not.
  ASSERT_EQ(channel.send(of_bytes(296), kStart, 0, sender.get()), 1u);
  ASSERT_EQ(channel.send(of_bytes(296), kStart, 0, sender.get()), 1u);
  ASSERT_EQ(channel.send(of_bytes(296), kStart, 0, sender.get()), 1u);
  EXPECT_FALSE(sender->fell_behind());
  ASSERT_EQ(channel.send(of_bytes(296), kStart, 0, sender.get()), 1u);
  EXPECT_TRUE(sender->fell_behind());
  EXPECT_EQ(wakes, 1);
  EXPECT_FALSE(other->fell_behind());
  EXPECT_EQ(take_all(*other).size(), 10u);
}

// The server's ledger counts each frame once while it lives, however many receivers share it.
// Past its ceiling the receiver with most bytes waiting is let go, then the next, until the
// frames go back under it: a receiver that keeps taking keeps its place.
TEST(RoomBroadcast, PastTheLedgersCeilingTheReceiversHoldingMostAreLetGo) {
  auto ledger = std::make_shared<BacklogLedger>(10'000);
  RoomBroadcast first(RoomBacklogLimits{}, ledger);
  RoomBroadcast second(RoomBacklogLimits{}, ledger);
  int wakes = 0;
  auto slowest = first.subscribe(Reader::viewer, [&wakes] { ++wakes; });
  auto slow = second.subscribe(Reader::viewer, [&wakes] { ++wakes; });
  auto reader = first.subscribe(Reader::viewer, [] {});
  const auto of_bytes = [](std::size_t size) {
    return std::make_shared<const std::string>(size, 'x');
  };
  // 8 KB waits in the first room (one frame for two receivers: counted once), 1 KB in the
  // second.
  for (int i = 0; i < 8; ++i) {
    first.send(of_bytes(996), kStart);
    take_all(*reader);
  }
  second.send(of_bytes(996), kStart);
  EXPECT_EQ(ledger->total(), 9'000u);
  EXPECT_FALSE(slowest->fell_behind());
  // Past 10,000: the first room's slow receiver goes, and with it what only it held.
  first.send(of_bytes(1'996), kStart);
  EXPECT_TRUE(slowest->fell_behind());
  EXPECT_FALSE(slow->fell_behind());
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(take_all(*reader).size(), 1u);
  EXPECT_EQ(ledger->total(), 1'000u);
  // A closed receiver is no longer among those the ledger weighs.
  slow->close();
  EXPECT_EQ(ledger->total(), 0u);
}

}  // namespace
}  // namespace koravent::room
