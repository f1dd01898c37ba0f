/*
 * Plays sequences of record, leave and erase against a DeviceTable and checks which ids entries()
 * lists afterwards. Most of the weight lies on the bound: connected devices are outside it, while
 * disconnected ones compete for the kept places by the time they were last seen. Times are plain
 * numbers handed to record, so no clock is involved. Each bound case starts from a new table and
 * states the total size plus a few ids that must be present or gone.
 */
#include "lan_room/device_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "room_envelopes.h"

namespace koravent::lan_room {
namespace {

using testing::uuid_number;

std::string device(int n) {
  return uuid_number(static_cast<std::uint64_t>(n));
}

// Devices first .. first+count-1 each came with one connection and left, the i-th of them
// seen at `from + i`.
void visitors(DeviceTable& table, int first, int count, std::uint64_t from) {
  // With first 0, count 501 and from 1'000, device 0 is seen at 1'000 and device 500 at 1'500, so
  // device 0 is the first to go.
  for (int i = 0; i < count; ++i) {
    table.record(device(first + i), "pastor", from + i, /*joining=*/true);
    table.leave(device(first + i));
  }
}

// A set hides a repeated id, so the test of single listing counts the entries themselves instead.
std::set<std::string> listed(const DeviceTable& table) {
  std::set<std::string> ids;
  for (const auto& entry : table.entries()) ids.insert(entry.device_id);
  return ids;
}

struct BoundCase {
  const char* name;
  std::function<void(DeviceTable&)> play;
  std::size_t size;
  // Samples at the edges of the expected range; size covers the ids not named here.
  std::vector<int> kept;
  std::vector<int> dropped;
};

TEST(DeviceTable, KeepsEveryConnectedDeviceAndThe500DisconnectedOnesSeenLast) {
  // The cases use this to play their steps but write the expected sizes as literals, so changing
  // the constant fails the test instead of moving the expectation.
  const int kLimit = static_cast<int>(kKeptDisconnectedDevices);
  const BoundCase cases[] = {
      {"500 that left are all kept",
       [&](DeviceTable& t) { visitors(t, 0, kLimit, 1'000); },
       500,
       {0, kLimit - 1},
       {}},
      {"the 501st to leave pushes out the one seen longest ago",
       [&](DeviceTable& t) { visitors(t, 0, kLimit + 1, 1'000); },
       500,
       {1, kLimit},
       {0}},
      {"connected devices stay however long ago they were seen",
       [&](DeviceTable& t) {
         // All 600 are seen at time 1, before any visitor, and still stay: 600 connected plus 500
         // of the 501 visitors make 1'100.
         for (int i = 0; i < 600; ++i) t.record(device(10'000 + i), "media", 1, true);
         visitors(t, 0, kLimit + 1, 1'000);
       },
       1'100,
       {10'000, 10'599, 1},
       {0}},
      {"a device still connected on its second connection is connected",
       [&](DeviceTable& t) {
         t.record(device(10'000), "media", 1, true);
         t.record(device(10'000), "media", 2, true);
         // Two joins less one leave is one open connection, so this device takes none of the 500
         // places.
         t.leave(device(10'000));
         visitors(t, 0, kLimit, 1'000);
       },
       501,
       {10'000, 0},
       {}},
      {"a device that left and came back is connected again",
       [&](DeviceTable& t) {
         t.record(device(10'000), "pastor", 1, true);
         t.leave(device(10'000));
         t.record(device(10'000), "pastor", 2, true);
         visitors(t, 0, kLimit + 1, 1'000);
       },
       501,
       {10'000, 1},
       {0}},
      {"the last frame, not the first, says when a device was seen",
       [&](DeviceTable& t) {
         t.record(device(10'000), "pastor", 1, true);
         // Not a join, so the single leave below is enough to disconnect the device. Its time of
         // 5'000 beats the visitors' 1'000 to 1'499, and device 0 goes instead; judged by its
         // first frame at 1, it would have gone itself.
         t.record(device(10'000), "pastor", 5'000, false);
         t.leave(device(10'000));
         visitors(t, 0, kLimit, 1'000);
       },
       500,
       {10'000, 1, kLimit - 1},
       {0}},
      {"a revoked entry frees its place",
       [&](DeviceTable& t) {
         visitors(t, 0, kLimit, 1'000);
         // This leaves 499 disconnected devices, so the next visitor fits without pushing out
         // device 0, the oldest.
         t.erase(device(kLimit - 1));
         visitors(t, kLimit, 1, 5'000);
       },
       500,
       {0, kLimit},
       {kLimit - 1}},
      {"more leaves than joins do not keep a device connected",
       [&](DeviceTable& t) {
         t.record(device(10'000), "media", 1, true);
         t.record(device(10'000), "media", 2, true);
         t.leave(device(10'000));
         t.leave(device(10'000));
         // One leave more than there were joins. A count that wrapped below zero would make the
         // device look connected for good; it must count as disconnected and, seen at 2, lose its
         // place to the visitors.
         t.leave(device(10'000));
         visitors(t, 0, kLimit, 1'000);
       },
       500,
       {0, kLimit - 1},
       {10'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceTable table;
    c.play(table);
    const auto ids = listed(table);
    EXPECT_EQ(ids.size(), c.size);
    for (int n : c.kept) EXPECT_TRUE(ids.contains(device(n))) << n;
    for (int n : c.dropped) EXPECT_FALSE(ids.contains(device(n))) << n;
  }
}

TEST(DeviceTable, ListsEachDeviceOnceWithItsLastFrame) {
  DeviceTable table;
  table.record(device(2), "media", 10, true);
  table.record(device(1), "pastor", 20, true);
  table.record(device(2), "media", 30, true);
  table.leave(device(2));
  const auto entries = table.entries();
  ASSERT_EQ(entries.size(), 2u);
  // Device 2 was recorded first, yet device 1 is listed first: the order is by id, not by arrival.
  EXPECT_EQ(entries[0].device_id, device(1));
  EXPECT_EQ(entries[1].device_id, device(2));
  EXPECT_EQ(entries[1].role, "media");
  EXPECT_EQ(entries[1].last_seen_at_ms, 30u);
}

}  // namespace
}  // namespace koravent::lan_room
