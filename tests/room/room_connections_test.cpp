/*
 * Drives RoomConnections to the edges of its limits with fake members and IPv4 addresses held as
 * plain numbers: 16 waiting connections per address, 448 waiting from outside loopback, 512 places
 * in total. Registry joins the object under test to the connections it admitted, so a test fills
 * it with crowds, sends a newcomer and reads the answer, the size or the shut-down counts. The
 * figures in the tests are tied to the limits of a default-built RoomConnections, so changing a
 * limit means reworking them.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>
#include <string>
#include <vector>

#include "room/room_connections.h"

namespace koravent::room {
namespace {

// Addresses are only numbers here: nothing is sent anywhere.
std::uint32_t address(const std::string& text) {
  return boost::asio::ip::make_address_v4(text).to_uint();
}

class Connection : public RoomConnections::Member {
 public:
  void shut_down() override { ++shut_downs; }
  int shut_downs = 0;
};

// Connections from `addresses` consecutive addresses starting at `first`, `each` per address,
// waiting for their upgrade or upgraded.
struct Crowd {
  std::string first;
  std::uint32_t addresses = 1;
  std::size_t each = 1;
  bool upgraded = false;
};

// Keeps `held` in admission order, which lets tests pick a connection by index. Calling remove()
// on `connections` leaves the entry in `held`, so that pointer stays valid and no later Connection
// can reuse its address.
class Registry {
 public:
  bool admit(std::uint32_t source) {
    auto waiting = std::make_shared<Connection>();
    if (!connections.admit(waiting, source)) return false;
    held.push_back(waiting);
    return true;
  }

  bool fill(const Crowd& crowd) {
    for (std::uint32_t n = 0; n < crowd.addresses; ++n) {
      for (std::size_t i = 0; i < crowd.each; ++i) {
        if (!admit(address(crowd.first) + n)) return false;
        if (!crowd.upgraded) continue;
        auto socket = std::make_shared<Connection>();
        // admit() has just pushed the waiting connection, so held.back() is the one to upgrade;
        // the socket then takes its slot, and later shut-down checks look at the socket.
        if (!connections.upgrade(held.back().get(), socket)) return false;
        held.back() = socket;
      }
    }
    return true;
  }

  RoomConnections connections;
  std::vector<std::shared_ptr<Connection>> held;
};

TEST(RoomConnections, AdmitANewConnectionByItsAddressAndThePlacesLeft) {
  struct Case {
    const char* name;
    std::vector<Crowd> open;
    const char* newcomer;
    bool admitted;
  };
  // A crowd opens `addresses` times `each`: 28 * 16 + 3 * 16 + 15 = 511 leaves one place for the
  // loopback newcomer. The 496 upgraded sockets exceed 448 and an outsider still gets in, because
  // that limit counts waiting connections.
  const std::vector<Case> cases = {
      {"the first connection", {}, "192.0.2.1", true},
      {"the 17th waiting connection of one address", {{"192.0.2.1", 1, 16}}, "192.0.2.1", false},
      {"the 17th from loopback too", {{"127.0.0.1", 1, 16}}, "127.0.0.1", false},
      {"another address beside 16 waiting ones", {{"192.0.2.1", 1, 16}}, "192.0.2.2", true},
      {"an address whose 16 connections upgraded", {{"192.0.2.1", 1, 16, true}}, "192.0.2.1", true},
      {"from elsewhere beside 448 waiting ones", {{"192.0.2.1", 28, 16}}, "198.51.100.1", false},
      {"from elsewhere beside 447 waiting ones",
       {{"192.0.2.1", 27, 16}, {"192.0.2.100", 1, 15}},
       "198.51.100.1",
       true},
      {"loopback beside 448 waiting ones from elsewhere",
       {{"192.0.2.1", 28, 16}},
       "127.0.0.1",
       true},
      {"another loopback address beside 448 from elsewhere and 63 from loopback",
       {{"192.0.2.1", 28, 16}, {"127.0.0.1", 3, 16}, {"127.0.1.1", 1, 15}},
       "127.0.2.1",
       true},
      {"anyone beside 512 open", {{"192.0.2.1", 28, 16}, {"127.0.0.1", 4, 16}}, "127.0.9.1", false},
      {"from elsewhere beside 496 upgraded sockets",
       {{"192.0.2.1", 31, 16, true}},
       "198.51.100.1",
       true},
      {"anyone beside 512 upgraded sockets", {{"192.0.2.1", 32, 16, true}}, "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    // A fresh registry per case keeps one crowd from counting against the next.
    Registry registry;
    for (const auto& crowd : c.open) ASSERT_TRUE(registry.fill(crowd)) << c.name;
    EXPECT_EQ(registry.admit(address(c.newcomer)), c.admitted) << c.name;
  }
}

TEST(RoomConnections, APlaceGoesBackWhenItsConnectionLeaves) {
  Registry registry;
  ASSERT_TRUE(registry.fill({"192.0.2.1", 28, 16}));
  ASSERT_FALSE(registry.admit(address("192.0.2.1")));
  ASSERT_FALSE(registry.admit(address("198.51.100.1")));

  registry.connections.remove(registry.held.front().get());
  EXPECT_TRUE(registry.admit(address("192.0.2.1")));
  registry.connections.remove(registry.held[1].get());
  registry.connections.remove(registry.held[1].get());  // twice: the place is given back once
  EXPECT_TRUE(registry.admit(address("198.51.100.1")));
  EXPECT_FALSE(registry.admit(address("198.51.100.2")));
  EXPECT_EQ(registry.connections.size(), 448u);
}

// A trusted reverse proxy carries many clients on one address: its connections skip the caps
// per address, while the total and the reserve still hold them.
TEST(RoomConnections, AProxysConnectionsSkipThePerAddressCapsButNotTheTotalOrTheReserve) {
  Registry registry;
  const auto proxy = address("10.0.0.5");
  const auto through_proxy = [&] {
    auto waiting = std::make_shared<Connection>();
    // The last argument, false, lifts the per-address cap, so one address can reach 448.
    if (!registry.connections.admit(waiting, proxy, false)) return false;
    registry.held.push_back(waiting);
    return true;
  };
  for (int i = 0; i < 448; ++i) ASSERT_TRUE(through_proxy()) << i;
  EXPECT_FALSE(through_proxy()) << "the reserve is not the proxy's";
  EXPECT_FALSE(registry.admit(address("192.0.2.1")));
  EXPECT_FALSE(registry.admit(proxy)) << "without the exemption its own cap holds";

  // A proxy on this computer may take the reserve too, but never more than the total.
  const auto local_proxy = address("127.0.0.1");
  for (int i = 0; i < 64; ++i) {
    auto waiting = std::make_shared<Connection>();
    ASSERT_TRUE(registry.connections.admit(waiting, local_proxy, false)) << i;
    registry.held.push_back(waiting);
  }
  EXPECT_FALSE(registry.connections.admit(std::make_shared<Connection>(), local_proxy, false));
  EXPECT_EQ(registry.connections.size(), 512u);
}

TEST(RoomConnections, AStoppingRoomShutsEveryConnectionDownAndTakesNoMore) {
  Registry registry;
  ASSERT_TRUE(registry.fill({"192.0.2.1", 1, 2}));
  ASSERT_TRUE(registry.fill({"192.0.2.2", 1, 1, true}));
  const auto upgrading = registry.held[1];

  registry.connections.shut_down_all();
  for (const auto& held : registry.held) EXPECT_EQ(held->shut_downs, 1);
  EXPECT_FALSE(registry.admit(address("192.0.2.9")));
  // An upgrade that comes too late is refused: its socket is the caller's to close, and the
  // upgraded connection's place is free.
  auto late = std::make_shared<Connection>();
  EXPECT_FALSE(registry.connections.upgrade(upgrading.get(), late));
  // Two waiting and one upgraded made three; shutting them down removed none, and the late upgrade
  // gave up one.
  EXPECT_EQ(registry.connections.size(), 2u);
}

}  // namespace
}  // namespace koravent::room
