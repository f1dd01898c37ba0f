// The creation answer's links, over plain http on loopback and over https.
#include <gtest/gtest.h>

#include <string>

#include "services/relay/relay_descriptor.h"

namespace koravent::relay {
namespace {

// The last four values are the media, protocol, pastor and observer tokens. Each is different, so
// a link built from the wrong one fails. The first two appear in none of the expected links.
const room::RoomCredentials kCredentials{"s", "", "m0", "p1", "e2", "o3"};

// A missing key makes at() throw, so an absent field fails the test instead of comparing as empty
// text.
std::string text_at(const boost::json::object& descriptor, const char* key) {
  return std::string(descriptor.at(key).as_string());
}
constexpr const char* kRoomId = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e0f";

TEST(RelayDescriptor, LinksOfBothSchemes) {
  const struct {
    const char* base;
    const char* socket;
  } cases[] = {{"http://127.0.0.1:47322", "ws://127.0.0.1:47322"},
               {"https://relay.example.org/rooms", "wss://relay.example.org/rooms"}};
  for (const auto& c : cases) {
    const auto descriptor = relay_room_descriptor(kRoomId, kCredentials, c.base);
    const std::string base = c.base;
    EXPECT_EQ(descriptor.size(), 7u);
    EXPECT_EQ(text_at(descriptor, "roomId"), kRoomId);
    EXPECT_EQ(descriptor.at("expiresInSeconds").as_int64(), 43'200);
    EXPECT_EQ(text_at(descriptor, "mediaUrl"), base + "/join/m0");
    EXPECT_EQ(text_at(descriptor, "protocolUrl"), base + "/join/p1");
    EXPECT_EQ(text_at(descriptor, "pastorUrl"), base + "/join/e2");
    EXPECT_EQ(text_at(descriptor, "observerUrl"), base + "/join/o3?room=" + kRoomId);
    // Only the scheme changes, http to ws and https to wss; host, port and path stay.
    EXPECT_EQ(text_at(descriptor, "mediaSocketUrl"), std::string(c.socket) + "/ws/m0") << c.base;
  }
}

}  // namespace
}  // namespace koravent::relay
