#include "collaboration/room_frame_handler.h"

#include <gtest/gtest.h>

#include <set>

#include "manual_clocks.h"
#include "room_envelopes.h"

namespace koravent::collaboration {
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

// One room's frame handling without sockets: connections are plain records, time is the
// test's.
class FrameHandlerTest : public ::testing::Test {
 protected:
  FrameHandlerTest()
      : state_(make_room_server_state(
            {kSession, "000000", "media-link", "protocol-link", "pastor-link", "observer-link"},
            clocks_.clocks())) {}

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

  // A revoked device: its connection ends, and another device may still use the id.
  const auto revoked_id = uuid_number(3);
  state_.revoked_device_ids->lock()->insert(kPhone);
  EXPECT_EQ(send(phone, heartbeat(kPhone, revoked_id)), FrameOutcome::EndConnection);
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

}  // namespace
}  // namespace koravent::collaboration
