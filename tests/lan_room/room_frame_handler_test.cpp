#include "lan_room/room_frame_handler.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "manual_clocks.h"
#include "room_envelopes.h"

namespace koravent::lan_room {
namespace {

using namespace std::chrono_literals;
using testing::envelope;
using testing::heartbeat_payload;
using testing::text_of;
using testing::uuid_number;

const std::string kSession = "0123456789abcdef0123456789abcdef";
const std::string kDesk = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
const std::string kPhone = "11111111-2222-4333-8444-555555555555";
const std::string kOtherPhone = "66666666-7777-4888-8999-000000000000";

// A room whose link tokens are the role names with "-link".
RoomServerState room_state(const testing::ManualClocks& clocks) {
  return make_room_server_state(
      {kSession, "000000", "media-link", "protocol-link", "pastor-link", "observer-link"},
      clocks.clocks());
}

// One room's frame handling without sockets: connections are plain records, time is the
// test's.
class FrameHandlerTest : public ::testing::Test {
 protected:
  FrameHandlerTest() : state_(room_state(clocks_)) {}

  static RoomConnection connection(const std::string& role) {
    RoomConnection connection;
    connection.role_token = role + "-link";
    connection.role = role;
    return connection;
  }

  FrameOutcome send(RoomConnection& connection, const std::string& text) {
    return handle_room_text_frame(state_, connection, std::make_shared<const std::string>(text));
  }

  std::string heartbeat(const std::string& device, const std::string& message_id) const {
    auto message = envelope(kSession, device, clocks_.wall_ms(), heartbeat_payload());
    message["messageId"] = message_id;
    return text_of(message);
  }

  std::set<std::string> listed() {
    std::set<std::string> ids;
    for (const auto& entry : state_.device_table->lock()->entries()) ids.insert(entry.device_id);
    return ids;
  }

  testing::ManualClocks clocks_;
  RoomServerState state_;
};

TEST_F(FrameHandlerTest, AFrameRefusedForItsDeviceDoesNotSpendItsMessageId) {
  const auto id = uuid_number(1);

  // Another link's device id: refused, and the same frame is accepted from the id's own link.
  auto desk = connection("media");
  ASSERT_EQ(send(desk, heartbeat(kDesk, uuid_number(2))), FrameOutcome::Accepted);
  auto phone = connection("pastor");
  const auto borrowed = heartbeat(kDesk, id);
  EXPECT_EQ(send(phone, borrowed), FrameOutcome::Ignored);
  EXPECT_FALSE(phone.bound_device_id) << "the refusal binds the connection to nothing";
  auto desk_again = connection("media");
  EXPECT_EQ(send(desk_again, borrowed), FrameOutcome::Accepted);
  EXPECT_EQ(send(desk, borrowed), FrameOutcome::Ignored) << "now it is spent";

  // A revoked device: its connection is told and ends, nothing it sends meanwhile counts, and
  // another device may still use the message id.
  const auto revoked_id = uuid_number(3);
  state_.revoked_device_ids->lock()->insert(kPhone);
  EXPECT_EQ(send(phone, heartbeat(kPhone, revoked_id)), FrameOutcome::Revoked);
  EXPECT_TRUE(phone.revoked);
  EXPECT_EQ(send(phone, heartbeat(kPhone, uuid_number(30))), FrameOutcome::Ignored);
  EXPECT_FALSE(listed().contains(kPhone));
  auto other_phone = connection("pastor");
  EXPECT_EQ(send(other_phone, heartbeat(kOtherPhone, revoked_id)), FrameOutcome::Accepted);

  // A second device id on one connection: that connection ends, the id stays unspent.
  const auto second_id = uuid_number(4);
  const std::string fresh = "77777777-7777-4777-8777-777777777777";
  EXPECT_EQ(send(other_phone, heartbeat(fresh, second_id)), FrameOutcome::EndConnection);
  auto fresh_phone = connection("pastor");
  EXPECT_EQ(send(fresh_phone, heartbeat(fresh, second_id)), FrameOutcome::Accepted);
}

TEST_F(FrameHandlerTest, ADeviceIdStaysWithItsFirstLinkAfterItsConnectionsEnd) {
  auto desk = connection("media");
  ASSERT_EQ(send(desk, heartbeat(kDesk, uuid_number(1))), FrameOutcome::Accepted);
  end_room_connection(state_, desk);

  // A phone already speaking for itself, and one that has not spoken yet: both refused, both
  // stay, and each may still speak for its own device.
  auto phone = connection("pastor");
  ASSERT_EQ(send(phone, heartbeat(kPhone, uuid_number(2))), FrameOutcome::Accepted);
  EXPECT_EQ(send(phone, heartbeat(kDesk, uuid_number(3))), FrameOutcome::Ignored);
  auto other_phone = connection("protocol");
  EXPECT_EQ(send(other_phone, heartbeat(kDesk, uuid_number(4))), FrameOutcome::Ignored);
  EXPECT_EQ(send(other_phone, heartbeat(kOtherPhone, uuid_number(5))), FrameOutcome::Accepted);

  auto desk_again = connection("media");
  EXPECT_EQ(send(desk_again, heartbeat(kDesk, uuid_number(6))), FrameOutcome::Accepted);
  EXPECT_EQ(state_.device_table->lock()->entries().size(), 3u);
}

TEST_F(FrameHandlerTest, TheTableKeepsConnectedDevicesAndThe500DisconnectedOnesSeenLast) {
  auto desk = connection("media");
  ASSERT_EQ(send(desk, heartbeat(kDesk, uuid_number(1))), FrameOutcome::Accepted);
  const int phones = static_cast<int>(kKeptDisconnectedDevices) + 1;
  for (int i = 0; i < phones; ++i) {
    // 25 frames in 10 seconds stay within the link's budget.
    clocks_.advance(400ms);
    auto phone = connection("pastor");
    ASSERT_EQ(send(phone, heartbeat(uuid_number(1'000 + i), uuid_number(10'000 + i))),
              FrameOutcome::Accepted);
    end_room_connection(state_, phone);
  }
  const auto ids = listed();
  EXPECT_EQ(ids.size(), kKeptDisconnectedDevices + 1);
  EXPECT_TRUE(ids.contains(kDesk)) << "connected, though seen first";
  EXPECT_FALSE(ids.contains(uuid_number(1'000))) << "the phone seen longest ago";
  EXPECT_TRUE(ids.contains(uuid_number(1'000 + phones - 1)));

  // Once the desk's connection ends, it is the oldest of 501 disconnected devices.
  end_room_connection(state_, desk);
  EXPECT_FALSE(listed().contains(kDesk));
}

// Viewers that come with a new id each time and leave: the room keeps a bounded number of ids
// (and of devices), never at the desktop's cost.
TEST_F(FrameHandlerTest, ViewerChurnLeavesTheDeviceBindingsAtTheirBound) {
  auto desk = connection("media");
  ASSERT_EQ(send(desk, heartbeat(kDesk, uuid_number(1))), FrameOutcome::Accepted);
  const int viewers = static_cast<int>(room::kDeviceBindingLimit) + 1'000;
  for (int i = 0; i < viewers; ++i) {
    // 250 frames in 10 seconds stay within the link's ceiling.
    clocks_.advance(40ms);
    auto viewer = connection("observer");
    ASSERT_EQ(send(viewer, heartbeat(uuid_number(100'000 + i), uuid_number(200'000 + i))),
              FrameOutcome::Accepted)
        << i;
    end_room_connection(state_, viewer);
  }
  EXPECT_EQ(state_.device_bindings->size(), room::kDeviceBindingLimit);
  EXPECT_EQ(listed().size(), kKeptDisconnectedDevices + 1);
  auto borrower = connection("observer");
  EXPECT_EQ(send(borrower, heartbeat(kDesk, uuid_number(2))), FrameOutcome::Ignored)
      << "the desktop's id is still its link's";
}

// One room whose broadcast the test follows, frame by frame. Its one receiver is every
// connection's own, so whatever the room passes on reaches it.
class BudgetedRoom {
 public:
  BudgetedRoom()
      : state_(room_state(clocks_)),
        receiver_(state_.room_broadcast->subscribe(room::Reader::viewer, [] {})) {}

  // A frame of `type` from the device numbered `device`, and whether it was passed on.
  std::pair<FrameOutcome, bool> send(RoomConnection& connection, int device,
                                     const std::string& type) {
    connection.receiver = receiver_.get();
    const auto frame = envelope(kSession, uuid_number(device), clocks_.wall_ms(), {{"type", type}});
    const auto outcome = handle_room_text_frame(
        state_, connection, std::make_shared<const std::string>(text_of(frame)));
    const bool broadcast = receiver_->take().next == RoomBroadcast::Next::Text;
    return {outcome, broadcast};
  }

  void advance(std::chrono::nanoseconds by) { clocks_.advance(by); }

 private:
  testing::ManualClocks clocks_;
  RoomServerState state_;
  std::shared_ptr<RoomBroadcast::Receiver> receiver_;
};

// Each connection has its own budget; a link's connections together have a ceiling over which
// frames are dropped while the connections stay.
TEST(FrameBudget, EachConnectionHasItsOwnAndTheLinkACeilingThatDropsFrames) {
  enum class From { First, Latecomer };
  struct Then {
    std::chrono::nanoseconds wait;  // after the step before
    From from;
    FrameOutcome outcome;
  };
  struct Case {
    const char* name;
    std::string role;
    std::string type;
    int connections;
    int frames_each;  // sent in turns at one instant; every one is accepted and passed on
    std::vector<Then> then;
  };
  const std::vector<Case> cases = {
      {"two connections of one link send 30 frames each, and both stay",
       "pastor",
       "heartbeat",
       2,
       30,
       {{0ns, From::Latecomer, FrameOutcome::Accepted}}},
      {"the 31st frame of a connection ends only that connection",
       "pastor",
       "heartbeat",
       2,
       30,
       {{0ns, From::First, FrameOutcome::EndConnection},
        {0ns, From::Latecomer, FrameOutcome::Accepted}}},
      {"a connection's frame exactly 10 s old still counts",
       "protocol",
       "heartbeat",
       1,
       30,
       {{10s, From::First, FrameOutcome::EndConnection}}},
      {"a connection is free again 10 s plus 1 ns later",
       "protocol",
       "heartbeat",
       1,
       30,
       {{10s + 1ns, From::First, FrameOutcome::Accepted}}},
      {"40 observers ask for a snapshot at once", "observer", "request-snapshot", 40, 1, {}},
      {"frame 301 of a link is ignored, and its connection stays",
       "media",
       "heartbeat",
       10,
       30,
       {{0ns, From::Latecomer, FrameOutcome::Ignored},
        {10s, From::Latecomer, FrameOutcome::Ignored}}},
      {"the link is free again 10 s plus 1 ns later",
       "media",
       "heartbeat",
       10,
       30,
       {{10s + 1ns, From::Latecomer, FrameOutcome::Accepted}}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BudgetedRoom room;
    RoomConnection link;
    link.role_token = c.role + "-link";
    link.role = c.role;
    std::vector<RoomConnection> connections(c.connections, link);
    int passed = 0;
    for (int frame = 0; frame < c.frames_each; ++frame) {
      for (int i = 0; i < c.connections; ++i) {
        const auto [outcome, broadcast] = room.send(connections[i], 100 + i, c.type);
        passed += outcome == FrameOutcome::Accepted && broadcast ? 1 : 0;
      }
    }
    EXPECT_EQ(passed, c.connections * c.frames_each);

    auto latecomer = link;
    for (const auto& step : c.then) {
      room.advance(step.wait);
      const bool first = step.from == From::First;
      const auto [outcome, broadcast] =
          room.send(first ? connections.front() : latecomer, first ? 100 : 999, c.type);
      EXPECT_EQ(outcome, step.outcome);
      EXPECT_EQ(broadcast, step.outcome == FrameOutcome::Accepted);
    }
  }
}

}  // namespace
}  // namespace koravent::lan_room
