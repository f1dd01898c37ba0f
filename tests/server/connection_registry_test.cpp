#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <string>
#include <vector>

#include "server/connection_registry.h"

namespace koravent::server {
namespace {

namespace ip = boost::asio::ip;

// Addresses are only numbers here: nothing is sent anywhere.
ip::address address(const std::string& text) {
  return ip::make_address(text);
}

// The address `n` after `first`: the next IPv4 address, or the next IPv6 /64 network.
ip::address nth_after(const std::string& first, std::uint32_t n) {
  const auto start = address(first);
  if (start.is_v4()) return ip::address_v4(start.to_v4().to_uint() + n);
  auto bytes = start.to_v6().to_bytes();
  bytes[7] = static_cast<unsigned char>(bytes[7] + n);
  return ip::address_v6(bytes);
}

// Under the earlier key, which folded a /64 into 32 bits, this network counted as 127.0.0.1.
constexpr const char* kFoldedToLoopback = "2a00:3cf0:fbf7:e7e2::1";

class Connection : public ConnectionRegistry::Member {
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

class Registry {
 public:
  explicit Registry(ConnectionLimits limits = {}) : connections(limits) {}

  bool admit(const ip::address& source) {
    auto waiting = std::make_shared<Connection>();
    if (!connections.admit(waiting, source)) return false;
    held.push_back(waiting);
    sources.push_back(source);
    return true;
  }

  bool fill(const Crowd& crowd) {
    for (std::uint32_t n = 0; n < crowd.addresses; ++n) {
      for (std::size_t i = 0; i < crowd.each; ++i) {
        if (!admit(nth_after(crowd.first, n))) return false;
        if (!crowd.upgraded) continue;
        auto socket = std::make_shared<Connection>();
        if (!connections.upgrade(held.back().get(), socket)) return false;
        held.back() = socket;
      }
    }
    return true;
  }

  // The held connections that were asked to close.
  std::vector<std::size_t> shut() const {
    std::vector<std::size_t> shut;
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (held[i]->shut_downs > 0) shut.push_back(i);
    }
    return shut;
  }

  // Where the first connection from `source` sits in `held`.
  std::size_t first_from(const std::string& source) const {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i] == address(source)) return i;
    }
    return held.size();
  }

  ConnectionRegistry connections;
  std::vector<std::shared_ptr<Connection>> held;
  std::vector<ip::address> sources;
};

TEST(ConnectionRegistry, AdmitANewConnectionByItsAddressAndThePlacesLeft) {
  struct Case {
    const char* name;
    std::vector<Crowd> open;
    const char* newcomer;
    bool admitted;
    // Whose first connection gives its place up; none when a place was free.
    const char* gives_up = nullptr;
  };
  const std::vector<Case> cases = {
      {"the first connection", {}, "192.0.2.1", true},
      {"the 17th waiting connection of one address", {{"192.0.2.1", 1, 16}}, "192.0.2.1", false},
      {"the 17th from loopback too", {{"127.0.0.1", 1, 16}}, "127.0.0.1", false},
      {"the 17th from one IPv6 /64", {{"2001:db8:1:2::1", 1, 16}}, "2001:db8:1:2::99", false},
      {"another address beside 16 waiting ones", {{"192.0.2.1", 1, 16}}, "192.0.2.2", true},
      {"another /64 beside 16 waiting ones", {{"2001:db8:1:2::1", 1, 16}}, "2001:db8:1:3::1", true},
      {"an address whose 16 connections upgraded", {{"192.0.2.1", 1, 16, true}}, "192.0.2.1", true},
      {"from elsewhere beside 448 waiting ones: the oldest from elsewhere goes",
       {{"192.0.2.1", 28, 16}},
       "198.51.100.1",
       true,
       "192.0.2.1"},
      {"from elsewhere beside 447 waiting ones",
       {{"192.0.2.1", 27, 16}, {"192.0.2.100", 1, 15}},
       "198.51.100.1",
       true},
      {"loopback beside 448 waiting ones from elsewhere",
       {{"192.0.2.1", 28, 16}},
       "127.0.0.1",
       true},
      {"IPv6 loopback beside 448 waiting ones from elsewhere",
       {{"192.0.2.1", 28, 16}},
       "::1",
       true},
      {"a /64 that once folded into loopback is from elsewhere",
       {{"192.0.2.1", 28, 16}},
       kFoldedToLoopback,
       true,
       "192.0.2.1"},
      {"another loopback address beside 448 from elsewhere and 63 from loopback",
       {{"192.0.2.1", 28, 16}, {"127.0.0.1", 3, 16}, {"127.0.1.1", 1, 15}},
       "127.0.2.1",
       true},
      {"anyone beside 512 open: the oldest of all goes",
       {{"192.0.2.1", 28, 16}, {"127.0.0.1", 4, 16}},
       "127.0.9.1",
       true,
       "192.0.2.1"},
      {"loopback beside 512 open, loopback's the oldest",
       {{"127.0.0.1", 4, 16}, {"192.0.2.1", 28, 16}},
       "127.0.9.1",
       true,
       "127.0.0.1"},
      {"from elsewhere beside 512 open: never loopback's place",
       {{"127.0.0.1", 4, 16}, {"192.0.2.1", 28, 16}},
       "198.51.100.1",
       true,
       "192.0.2.1"},
      {"from elsewhere beside 496 upgraded sockets",
       {{"192.0.2.1", 31, 16, true}},
       "198.51.100.1",
       true},
      {"from elsewhere when only upgraded sockets and loopback's reserve are left",
       {{"192.0.2.1", 28, 16, true}, {"127.0.0.1", 4, 16}},
       "198.51.100.1",
       false},
      {"loopback when only upgraded sockets and loopback are left",
       {{"192.0.2.1", 28, 16, true}, {"127.0.0.1", 4, 16}},
       "127.0.9.1",
       true,
       "127.0.0.1"},
      {"anyone beside 512 upgraded sockets", {{"192.0.2.1", 32, 16, true}}, "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    Registry registry;
    for (const auto& crowd : c.open) ASSERT_TRUE(registry.fill(crowd)) << c.name;
    const std::size_t before = registry.connections.size();
    EXPECT_EQ(registry.admit(address(c.newcomer)), c.admitted) << c.name;
    std::vector<std::size_t> expected;
    if (c.gives_up != nullptr) expected.push_back(registry.first_from(c.gives_up));
    EXPECT_EQ(registry.shut(), expected) << c.name;
    EXPECT_EQ(registry.connections.size(), before + (c.admitted && c.gives_up == nullptr ? 1 : 0))
        << c.name;
  }
}

TEST(ConnectionRegistry, OnlyAConnectionAwaitingARequestGivesItsPlaceUp) {
  Registry registry(ConnectionLimits{.connections = 3, .reserve = 0});
  ASSERT_TRUE(registry.fill({"192.0.2.1", 3, 1}));
  // The oldest is being answered; the next oldest goes for a newcomer.
  registry.connections.request_read(registry.held[0].get());
  ASSERT_TRUE(registry.admit(address("198.51.100.1")));
  EXPECT_EQ(registry.shut(), std::vector<std::size_t>{1});

  // Answered, it waits for its next request behind everyone else.
  registry.connections.awaiting_request(registry.held[0].get());
  ASSERT_TRUE(registry.admit(address("198.51.100.2")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{1, 2}));
  ASSERT_TRUE(registry.admit(address("198.51.100.3")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{1, 2, 3}));

  // With every request being answered, a newcomer is refused.
  for (std::size_t i : {0, 4, 5}) registry.connections.request_read(registry.held[i].get());
  EXPECT_FALSE(registry.admit(address("198.51.100.4")));
  EXPECT_EQ(registry.connections.size(), 3u);
  // A place given up is gone: its own leaving later changes nothing.
  registry.connections.remove(registry.held[1].get());
  EXPECT_EQ(registry.connections.size(), 3u);
}

// Of the connections without a complete request, the one that made the least progress lately
// gives its place up: one that never sent a byte first, then the one quiet longest (a burst
// that stopped before a trickle that goes on). One receiving at a working pace never does.
TEST(ConnectionRegistry, TheConnectionThatMadeLeastProgressLatelyGivesItsPlaceUp) {
  using namespace std::chrono_literals;
  Registry registry(ConnectionLimits{.connections = 4, .reserve = 0});
  ASSERT_TRUE(registry.fill({"192.0.2.1", 4, 1}));
  auto& connections = registry.connections;
  const auto progressed = [&](std::size_t i, std::size_t bytes, MonotonicInstant at) {
    connections.progressed(registry.held[i].get(), bytes, at);
  };
  const auto now = std::chrono::steady_clock::now();
  progressed(0, 64 * 1024, now + 1h);  // sending, and still so when the newcomers come
  progressed(1, 64 * 1024, now - 1h);  // a burst that stopped long ago
  progressed(2, 10, now + 1h);         // a trickle, a few bytes just now
  // The fourth sent nothing.

  ASSERT_TRUE(registry.admit(address("198.51.100.1")));
  EXPECT_EQ(registry.shut(), std::vector<std::size_t>{3});
  ASSERT_TRUE(registry.admit(address("198.51.100.2")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{3, 4})) << "a newcomer that sent nothing";
  ASSERT_TRUE(registry.admit(address("198.51.100.3")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{3, 4, 5}));
  progressed(6, 1, now + 1h);
  ASSERT_TRUE(registry.admit(address("198.51.100.4")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{1, 3, 4, 5})) << "the burst that stopped";

  // The sender, the trickle and two that sent a byte each: only the sender stays whatever comes.
  for (int i = 0; i < 3; ++i) {
    progressed(registry.held.size() - 1, 1, now + 1h);
    ASSERT_TRUE(registry.admit(address("203.0.113." + std::to_string(i + 1)))) << i;
  }
  EXPECT_EQ(registry.held[0]->shut_downs, 0);
  EXPECT_EQ(connections.size(), 4u);
}

TEST(ConnectionRegistry, APlaceGoesBackWhenItsConnectionLeaves) {
  Registry registry;
  ASSERT_TRUE(registry.fill({"192.0.2.1", 28, 16}));
  ASSERT_FALSE(registry.admit(address("192.0.2.1")));

  registry.connections.remove(registry.held.front().get());
  EXPECT_TRUE(registry.admit(address("192.0.2.1")));
  registry.connections.remove(registry.held[1].get());
  registry.connections.remove(registry.held[1].get());  // twice: the place is given back once
  EXPECT_TRUE(registry.admit(address("198.51.100.1")));
  EXPECT_TRUE(registry.shut().empty());
  // The next one from elsewhere needs another's place.
  EXPECT_TRUE(registry.admit(address("198.51.100.2")));
  EXPECT_EQ(registry.shut(), std::vector<std::size_t>{2});
  EXPECT_EQ(registry.connections.size(), 448u);
}

// A trusted reverse proxy carries many clients on one address: its connections skip the caps
// per address, while the total and the reserve still hold them.
TEST(ConnectionRegistry, AProxysConnectionsSkipThePerAddressCapsButNotTheTotalOrTheReserve) {
  Registry registry;
  const auto proxy = address("10.0.0.5");
  const auto through = [&](const ip::address& via) {
    auto waiting = std::make_shared<Connection>();
    if (!registry.connections.admit(waiting, via, false)) return false;
    registry.held.push_back(waiting);
    registry.sources.push_back(via);
    return true;
  };
  for (int i = 0; i < 448; ++i) ASSERT_TRUE(through(proxy)) << i;
  // The reserve is not the proxy's: its next connection takes the place of its oldest.
  EXPECT_TRUE(through(proxy));
  EXPECT_EQ(registry.shut(), std::vector<std::size_t>{0});
  EXPECT_EQ(registry.connections.size(), 448u);
  EXPECT_FALSE(registry.admit(proxy)) << "without the exemption its own cap holds";

  // A proxy on this computer may take the reserve too, but never more than the total.
  const auto local_proxy = address("127.0.0.1");
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(through(local_proxy)) << i;
  EXPECT_EQ(registry.connections.size(), 512u);
  EXPECT_TRUE(through(local_proxy));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(registry.connections.size(), 512u);
}

// A socket the server refused waits only for its closing handshake: a crowd that keeps coming
// back to be refused, and never answers the close, holds no place a newcomer needs, and each
// address's refused sockets count among its waiting connections meanwhile.
TEST(ConnectionRegistry, ARefusedSocketIsTheFirstToGiveItsPlaceUp) {
  Registry registry(ConnectionLimits{.connections = 4, .reserve = 0, .waiting_per_address = 2});
  ASSERT_TRUE(registry.fill({"192.0.2.1", 1, 1, true}));  // a socket the room took
  ASSERT_TRUE(registry.fill({"192.0.2.2", 2, 1, true}));  // two refused, from two addresses
  registry.connections.refused(registry.held[1].get());
  registry.connections.refused(registry.held[2].get());
  ASSERT_TRUE(registry.admit(address("192.0.2.9")));  // waiting for its request
  // Full: the oldest refused socket goes for the newcomer, before the connection that waits.
  ASSERT_TRUE(registry.admit(address("198.51.100.1")));
  EXPECT_EQ(registry.shut(), std::vector<std::size_t>{1});
  ASSERT_TRUE(registry.admit(address("198.51.100.2")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{1, 2}));
  // With no refused socket left, the connection waiting longest goes; the room's socket stays.
  ASSERT_TRUE(registry.admit(address("198.51.100.3")));
  EXPECT_EQ(registry.shut(), (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(registry.connections.size(), 4u);
}

// An address's refused sockets count among its waiting connections, so a client that keeps
// coming back to be refused holds no more than its share; but its next try takes the place of
// its own oldest refused socket rather than being turned away (a crowd behind one address whose
// refusals still wait for their closing handshakes), and never of another address's.
TEST(ConnectionRegistry, AnAddressAtItsShareGivesUpItsOwnRefusedSocketsForItsNextTry) {
  Registry capped(ConnectionLimits{.connections = 16, .reserve = 0, .waiting_per_address = 3});
  ASSERT_TRUE(capped.fill({"192.0.2.1", 1, 2, true}));  // two sockets of one address
  ASSERT_TRUE(capped.fill({"192.0.2.2", 1, 1, true}));  // and one of another's
  for (std::size_t i = 0; i < 3; ++i) capped.connections.refused(capped.held[i].get());
  capped.connections.refused(capped.held[0].get());  // twice: counted once
  ASSERT_TRUE(capped.admit(address("192.0.2.1")));   // its third waiting connection
  // At its share: its oldest refused socket goes, then the next.
  ASSERT_TRUE(capped.admit(address("192.0.2.1")));
  EXPECT_EQ(capped.shut(), std::vector<std::size_t>{0});
  ASSERT_TRUE(capped.admit(address("192.0.2.1")));
  EXPECT_EQ(capped.shut(), (std::vector<std::size_t>{0, 1}));
  // With none of its own left it is refused, and the other address's refused socket stays.
  EXPECT_FALSE(capped.admit(address("192.0.2.1")));
  EXPECT_EQ(capped.shut(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(capped.connections.size(), 4u);
  // Once a waiting connection has gone, it has its share again.
  capped.connections.remove(capped.held[3].get());
  EXPECT_TRUE(capped.admit(address("192.0.2.1")));

  // Under the cap of all its connections, too: refused sockets give way to its next try.
  Registry open_capped(ConnectionLimits{
      .connections = 16, .reserve = 0, .waiting_per_address = 16, .per_address = 2});
  ASSERT_TRUE(open_capped.fill({"192.0.2.1", 1, 2, true}));
  open_capped.connections.refused(open_capped.held[1].get());
  ASSERT_TRUE(open_capped.admit(address("192.0.2.1")));
  EXPECT_EQ(open_capped.shut(), std::vector<std::size_t>{1});
  EXPECT_FALSE(open_capped.admit(address("192.0.2.1"))) << "a socket in its room is kept";
}

// A trusted proxy's connection counts for the proxy until its request names the client; from
// then on the client's caps hold it, whichever proxy it came through.
TEST(ConnectionRegistry, AProxysConnectionCountsForTheClientItsRequestNames) {
  Registry registry(ConnectionLimits{.connections = 64, .reserve = 0, .waiting_per_address = 2});
  const auto proxy = address("10.0.0.5");
  std::vector<std::shared_ptr<Connection>> through;
  for (int i = 0; i < 5; ++i) {
    through.push_back(std::make_shared<Connection>());
    ASSERT_TRUE(registry.connections.admit(through.back(), proxy, false)) << i;
  }
  const auto client = address("203.0.113.7");
  EXPECT_TRUE(registry.connections.client_known(through[0].get(), client));
  EXPECT_TRUE(registry.connections.client_known(through[0].get(), client)) << "known already";
  EXPECT_TRUE(registry.connections.client_known(through[1].get(), client));
  EXPECT_FALSE(registry.connections.client_known(through[2].get(), client)) << "its share is used";
  EXPECT_FALSE(registry.admit(client)) << "its own connections meet the same cap";
  EXPECT_TRUE(registry.connections.client_known(through[2].get(), address("203.0.113.8")));
  // Its connection leaving gives the client's place back, not the proxy's.
  registry.connections.remove(through[0].get());
  EXPECT_TRUE(registry.admit(client));
  // The connection moved between lines: full, the oldest waiting one still goes first.
  Registry full(ConnectionLimits{.connections = 2, .reserve = 0});
  auto first = std::make_shared<Connection>();
  auto second = std::make_shared<Connection>();
  ASSERT_TRUE(full.connections.admit(first, address("127.0.0.1"), false));
  ASSERT_TRUE(full.connections.admit(second, address("127.0.0.1"), false));
  ASSERT_TRUE(full.connections.client_known(first.get(), client));
  ASSERT_TRUE(full.admit(address("198.51.100.1")));
  EXPECT_EQ(first->shut_downs, 1);
  EXPECT_EQ(second->shut_downs, 0);
}

TEST(ConnectionRegistry, AStoppingRoomShutsEveryConnectionDownAndTakesNoMore) {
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
  EXPECT_EQ(registry.connections.size(), 2u);
}

TEST(ConnectionSource, EachClientHasAKeyOfItsOwnAndIPv6NeverMeetsIPv4) {
  struct Case {
    const char* one;
    const char* other;
    bool same;
  };
  const Case cases[] = {
      {"192.0.2.1", "::ffff:192.0.2.1", true},
      {"127.0.0.1", "::1", true},
      {"127.0.0.2", "::1", false},
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
      {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
      {"2001:db8:1:2::1", "2001:db8:2:2::1", false},
      {kFoldedToLoopback, "127.0.0.1", false},
      {kFoldedToLoopback, "::1", false},
      // The /64 of an address in the IPv4-mapped range's first half is ::, no IPv4 key.
      {"::192.0.2.1", "192.0.2.1", false},
      {"::192.0.2.1", "0.0.0.0", false},
      {"0:0:0:0:ffff::1", "255.255.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connection_source(address(c.one)) == connection_source(address(c.other)), c.same)
        << c.one << " and " << c.other;
  }
}

}  // namespace
}  // namespace koravent::server
