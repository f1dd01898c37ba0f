// What a relay room keeps of the devices that come and go: viewers choose their ids, so the
// room keeps a bounded number of them, never at the operator's or the team's cost, and gives
// them back when it ends.
#include <gtest/gtest.h>
#include <malloc.h>

#include "lan_room/manual_clocks.h"
#include "lan_room/room_envelopes.h"
#include "services/relay/relay_frame_handler.h"
#include "services/relay/relay_rooms.h"

namespace koravent::relay {
namespace {

using lan_room::testing::envelope;
using lan_room::testing::heartbeat_payload;
using lan_room::testing::ManualClocks;
using lan_room::testing::text_of;
using lan_room::testing::uuid_number;

const std::string kDesk = uuid_number(1);
const std::string kPhone = uuid_number(2);

// One socket of the room through its frame handler, as a session would drive it.
class Device {
 public:
  Device(const std::shared_ptr<RelayRoom>& room, const std::string& token, const std::string& role,
         const ManualClocks& clocks)
      : room_(room),
        clocks_(clocks),
        handler_(room, *room->admit(role, clocks.clocks().monotonic()), role, clocks.clocks()) {
    connection_.role_token = token;
    connection_.role = role;
  }
  ~Device() { handler_.end_connection(connection_); }

  room::FrameOutcome beat(const std::string& device) {
    const auto text =
        text_of(envelope(room_->id(), device, clocks_.wall_ms(), heartbeat_payload()));
    return handler_.handle_text_frame(connection_, std::make_shared<const std::string>(text));
  }

 private:
  std::shared_ptr<RelayRoom> room_;
  const ManualClocks& clocks_;
  RelaySocketHandler handler_;
  room::RoomConnection connection_;
};

TEST(RelayRoomState, ViewerChurnLeavesTheDeviceBindingsAtTheirBound) {
  ManualClocks clocks;
  RelayRooms rooms;
  const auto created = rooms.create("account-1", "collaboration", clocks.clocks().monotonic());
  const auto room = std::get<std::shared_ptr<RelayRoom>>(created);
  const auto& links = room->credentials();
  Device desk(room, links.media_token, "media", clocks);
  Device phone(room, links.pastor_token, "pastor", clocks);
  ASSERT_EQ(desk.beat(kDesk), room::FrameOutcome::Accepted);
  ASSERT_EQ(phone.beat(kPhone), room::FrameOutcome::Accepted);

  // A viewer opens the public link, beats once with a new id and leaves, 20,000 times.
  constexpr int kCycles = 20'000;
  for (int i = 0; i < kCycles; ++i) {
    Device viewer(room, links.observer_token, "observer", clocks);
    ASSERT_EQ(viewer.beat(uuid_number(100'000 + i)), room::FrameOutcome::Accepted) << i;
  }
  auto& bindings = room->device_bindings();
  EXPECT_EQ(bindings.size(), room::kDeviceBindingLimit);
  // The operator's and the team's ids are still theirs; of the viewers', the latest are kept.
  EXPECT_TRUE(bindings.owned_elsewhere(kDesk, links.observer_token));
  EXPECT_TRUE(bindings.owned_elsewhere(kPhone, links.observer_token));
  EXPECT_TRUE(bindings.owned_elsewhere(uuid_number(100'000 + kCycles - 1), links.media_token));
  EXPECT_FALSE(bindings.owned_elsewhere(uuid_number(100'000), links.media_token));
  ASSERT_EQ(desk.beat(kDesk), room::FrameOutcome::Accepted);
}

// An ended room is remembered for 12 hours, for its links' answers only: the ids of its
// devices, its rate windows and its queue are given back when it ends.
TEST(RelayRoomState, AnEndedRoomGivesBackWhatItKeptForItsDevices) {
  const auto heap_in_use = [] {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  ManualClocks clocks;
  RelayRooms rooms;
  const auto created = rooms.create("account-1", "collaboration", clocks.clocks().monotonic());
  const auto room = std::get<std::shared_ptr<RelayRoom>>(created);
  const auto before = heap_in_use();
  constexpr int kViewers = 4'000;
  for (int i = 0; i < kViewers; ++i) {
    Device viewer(room, room->credentials().observer_token, "observer", clocks);
    ASSERT_EQ(viewer.beat(uuid_number(100'000 + i)), room::FrameOutcome::Accepted) << i;
  }
  ASSERT_EQ(room->device_bindings().size(), static_cast<std::size_t>(kViewers));
  const auto kept = heap_in_use() - before;
  ASSERT_GT(kept, 256u * 1024) << "4,000 ids cost the room memory";

  ASSERT_TRUE(room->end(nullptr, clocks.clocks().monotonic()));
  EXPECT_EQ(room->device_bindings().size(), 0u);
  EXPECT_LT(heap_in_use(), before + kept / 4) << kept << " bytes before it ended";
  // Its links still answer that it has ended.
  const auto found = rooms.find(room->credentials().observer_token, clocks.clocks().monotonic());
  ASSERT_TRUE(std::holds_alternative<LinkRefusal>(found));
  EXPECT_EQ(std::get<LinkRefusal>(found).status, 410u);
}

}  // namespace
}  // namespace koravent::relay
