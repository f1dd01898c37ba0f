// What the relay adds to the room protocol: the operator's "session-ended" and per-socket
// budgets by role.
#include <gtest/gtest.h>

#include "services/relay/relay_protocol.h"

namespace koravent::relay {
namespace {

// Holds the relay's permission table against the LAN room's and checks the frame budgets by role.
// Every message type of the LAN table must be permitted or refused alike in both, and
// "session-ended" is the relay's own addition, for media alone.
TEST(RelayProtocol, OnlyTheOperatorEndsTheRoomAndTheProtocolStaysAsOnTheLan) {
  EXPECT_TRUE(room::role_permits_message(kRelayPermissions, "media", "session-ended"));
  for (const char* role : {"pastor", "protocol", "observer"}) {
    EXPECT_FALSE(room::role_permits_message(kRelayPermissions, role, "session-ended")) << role;
  }
  for (const auto& row : room::kProtocolPermissions) {
    for (const char* role : {"media", "pastor", "protocol", "observer"}) {
      EXPECT_EQ(room::role_permits_message(kRelayPermissions, role, row.type),
                room::role_permits_message(room::kProtocolPermissions, role, row.type))
          << role << " " << row.type;
    }
  }
  EXPECT_FALSE(room::role_permits_message(room::kProtocolPermissions, "media", "session-ended"));
}

// 120 frames against 30 is the factor of four. For the other roles, 30 in a window of 10 s allows
// three frames a second on average.
TEST(RelayProtocol, TheOperatorsSocketHasFourTimesTheBudget) {
  EXPECT_EQ(relay_rate_budget("media").frames, 120u);
  for (const char* role : {"pastor", "protocol", "observer"}) {
    EXPECT_EQ(relay_rate_budget(role).frames, 30u) << role;
    EXPECT_EQ(relay_rate_budget(role).window, std::chrono::seconds(10));
  }
}

}  // namespace
}  // namespace koravent::relay
