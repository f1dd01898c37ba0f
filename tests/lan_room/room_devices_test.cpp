/*
 * Exercises listing and revoking devices through the host, first without a room, then against a
 * running one with real sockets. A revocation has three effects: the id enters the room's revoked
 * set, the device leaves the table, and a control message goes out to the connections. Sessions
 * consult the same set when a frame arrives. The last tests poison one of the two mutexes at a
 * time to show which effects remain when the other cannot happen.
 */
#include "lan_room/room_devices.h"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "room_fixture.h"

namespace koravent::lan_room {
namespace {

using namespace std::chrono_literals;
using testing::RoomHostTest;
using testing::uuid_number;

const std::string kPhone = "5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a";

// Folds value and error into one text, so a single comparison tells both which came back and what
// it held. A successful revocation reads "null".
std::string answer(const Result<boost::json::value>& result) {
  return result.ok() ? boost::json::serialize(result.value()) : "failed: " + result.error();
}

template <class T>
void poison(PoisonableMutex<T>& mutex) {
  try {
    // The guard must still be held when the exception passes through: unwinding it is what leaves
    // the mutex poisoned. The exception itself stops here, so the test carries on.
    auto held = mutex.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST(RoomControlMessage, HasExactlyItsThreeKeysInOrderWithoutSpaces) {
  EXPECT_EQ(room_control_message(kPhone),
            R"({"deviceId":")" + kPhone + R"(","dravemil":"control","type":"access-revoked"})");
}

TEST_F(RoomHostTest, WithoutARoomTheListIsEmptyAndRevokingHasNothingToAct) {
  EXPECT_EQ(answer(list_collaboration_devices(host_)), "[]");
  EXPECT_EQ(answer(revoke_collaboration_device(host_, kPhone)), "failed: no collaboration room");
}

TEST_F(RoomHostTest, RevokeTakesOnlyUuidTexts) {
  // Without a room the valid ids would fail as well, with "no collaboration room".
  start_room();
  // Hyphens, braces and the urn:uuid: prefix are optional and hex digits may be in either case,
  // but the prefix must be lower case and surrounding space is refused. None of these ids ever
  // joined, so success does not depend on the device being known.
  const std::pair<const char*, bool> cases[] = {
      {"5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a", true},
      {"5C0A3B4E2F514D8E9A416B1F0E2D3C4A", true},
      {"{5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a}", true},
      {"urn:uuid:5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a", true},
      {"", false},
      {"phone-1", false},
      {"5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4", false},
      {"5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4g", false},
      {"URN:UUID:5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a", false},
      {" 5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a", false},
  };
  for (const auto& [id, valid] : cases) {
    EXPECT_EQ(answer(revoke_collaboration_device(host_, id)),
              valid ? "null" : "failed: invalid device id")
        << id;
  }
}

class DeviceRoomTest : public testing::RoomTest {};

TEST_F(DeviceRoomTest, RevokingAnIdThatNeverJoinedIsRememberedAndAnnounced) {
  auto display = join("observer");
  ASSERT_EQ(answer(revoke_collaboration_device(host_, kPhone)), "null");
  EXPECT_EQ(display->receive(), room_control_message(kPhone));
  EXPECT_TRUE(state().revoked_device_ids->lock()->contains(kPhone));

  // The device was away: it hears of it at its first frame, and only it does.
  auto phone = join("pastor");
  phone->send(heartbeat(kPhone));
  EXPECT_EQ(phone->receive(), room_control_message(kPhone));
  EXPECT_TRUE(phone->closed_within(5s));
  EXPECT_EQ(answer(list_collaboration_devices(host_)), "[]");
  const auto beat = heartbeat(uuid_number(7));
  display->send(beat);
  // The display's next message is its own heartbeat, so neither the phone's refused frame nor a
  // second notice was passed on to it.
  EXPECT_EQ(display->receive(), beat);
}

TEST_F(DeviceRoomTest, IdsAreComparedAsExactTexts) {
  auto phone = join("pastor");
  const auto beat = heartbeat(kPhone);
  phone->send(beat);
  ASSERT_EQ(phone->receive(), beat);

  std::string upper = kPhone;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Either case is valid as a UUID, but the set stores the text as given, so this entry does not
  // match the phone's lower-case id. The notice still reaches the phone, carrying the upper-case
  // text.
  ASSERT_EQ(answer(revoke_collaboration_device(host_, upper)), "null");
  EXPECT_EQ(phone->receive(), room_control_message(upper));
  const auto next = heartbeat(kPhone);
  phone->send(next);
  EXPECT_EQ(phone->receive(), next) << "the lower-case device is not stopped";
  EXPECT_NE(answer(list_collaboration_devices(host_)).find(kPhone), std::string::npos);
}

TEST_F(DeviceRoomTest, AnUnusableDeviceTableFailsTheListAndLeavesARevocationInPlace) {
  poison(*state().device_table);
  EXPECT_EQ(answer(list_collaboration_devices(host_)), "failed: device lock unavailable");
  EXPECT_EQ(answer(revoke_collaboration_device(host_, kPhone)), "failed: device lock unavailable");
  // The id enters the set before the table is locked, so the call reports failure and the device
  // is revoked all the same.
  EXPECT_TRUE(state().revoked_device_ids->lock()->contains(kPhone));
}

TEST_F(DeviceRoomTest, AnUnusableRevocationSetChangesNothing) {
  auto phone = join("pastor");
  const auto beat = heartbeat(kPhone);
  phone->send(beat);
  // Waiting for the echo makes sure the first frame was accepted before the set becomes unusable.
  ASSERT_EQ(phone->receive(), beat);
  poison(*state().revoked_device_ids);
  EXPECT_EQ(answer(revoke_collaboration_device(host_, kPhone)),
            "failed: revocation lock unavailable");
  // The call stopped at the revoked set, so the phone keeps its entry in the table.
  EXPECT_NE(answer(list_collaboration_devices(host_)).find(kPhone), std::string::npos);
  // A session treats the unusable set as "not revoked".
  const auto next = heartbeat(kPhone);
  phone->send(next);
  EXPECT_EQ(phone->receive(), next);
}

}  // namespace
}  // namespace koravent::lan_room
