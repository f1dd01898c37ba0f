// Crowds that fill a relay's table, on the real account service: sockets the relay turns away
// and never close, one account's team links, and one client behind a trusted proxy. Whatever
// they hold, another account still creates its room and its operator still gets back in.
#include <sys/resource.h>

#include "services/relay/relay_accounts_fixture.h"

namespace koravent::relay::testing {
namespace {

using namespace std::chrono_literals;

// A relay of 60 sockets.
constexpr std::size_t kSockets = 60;

RelayOptions small_relay() {
  RelayOptions options;
  options.sockets = kSockets;
  options.sockets_per_address = 1'000;
  return options;
}

class CrowdPlacesTest : public RelayOnAccountsTest {
 protected:
  std::uint16_t port() const { return relay_->port(); }
  std::size_t open_connections() const { return relay_->connections()->size(); }

  // One member of the crowd from `source`: it asks for a socket of `target` and then holds the
  // connection, reading nothing more and never closing, whatever it was answered. Whether its
  // socket was opened (101).
  bool hold(const std::string& source, const std::string& target,
            const std::string& forwarded_for = {}) {
    auto connection = std::make_unique<IdleConnection>(context_, port(), source);
    if (!connection->connected()) return false;
    auto request = socket_request(target, port());
    if (!forwarded_for.empty()) {
      request.insert(request.size() - 2, "X-Forwarded-For: " + forwarded_for + "\r\n");
    }
    const auto answer = connection->exchange(request);
    crowd_.push_back(std::move(connection));
    return answer.answered && answer.response.result_int() == 101;
  }

  // The crowd opens sockets of the targets from the sources, in turn, until the relay's table is
  // full (at most 400 tries).
  void fill(const std::vector<std::string>& sources, const std::vector<std::string>& targets) {
    for (std::size_t i = 0; i < 400 && open_connections() < kSockets; ++i) {
      hold(sources[i % sources.size()], targets[i % targets.size()]);
    }
    ASSERT_EQ(open_connections(), kSockets) << "the crowd filled the relay";
  }

  // Another account (the outsider, without a workspace) creates a room, and its operator joins
  // it: a snapshot it sends comes back.
  void another_account_still_gets_in(const char* name) {
    const auto room = room_of("outsider");
    ASSERT_FALSE(room.id.empty()) << name << ": the outsider's room was not created";
    TestSocket media;
    ASSERT_EQ(media.open(port(), "/ws/" + room.media), 101) << name;
  }

  boost::asio::io_context context_;
  std::vector<std::unique_ptr<IdleConnection>> crowd_;
};

// A crowd asks for sockets the relay refuses (a display link whose viewers are all in, or a
// token it never issued), never answers the close, and asks again at once. The refused sockets
// are the first to give their places up: the victim's operator, reconnecting, and another
// account's room creation still get in.
TEST_F(CrowdPlacesTest, SocketsTheRelayRefusedHoldNoPlaceAnotherNeeds) {
  const struct {
    const char* name;
    bool display_link;  // else a token the relay never issued
    std::vector<std::string> sources;
  } cases[] = {
      {"a full display link", true, {"127.0.0.2", "127.0.0.3", "127.0.0.4"}},
      {"an unknown token",
       false,
       {"127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9"}},
  };
  for (const auto& c : cases) {
    auto options = small_relay();
    options.viewers_per_address = 1;  // one viewer each, then the link is full for them
    start_relay(accounts_url(), options);
    crowd_.clear();
    const auto victim = room_of("operator");
    ASSERT_FALSE(victim.id.empty()) << c.name;
    auto victim_media = std::make_unique<TestSocket>();
    ASSERT_EQ(victim_media->open(port(), "/ws/" + victim.media), 101) << c.name;
    const auto display = room_of("planner", "internet-display");
    const std::string target = "/ws/" + (c.display_link ? display.observer : std::string(32, 'a'));
    fill(c.sources, {target});

    // The victim's operator socket drops; the crowd takes the freed place back at once.
    victim_media.reset();
    ASSERT_TRUE(eventually([&] { return open_connections() < kSockets; })) << c.name;
    fill(c.sources, {target});
    TestSocket back;
    EXPECT_EQ(back.open(port(), "/ws/" + victim.media), 101) << c.name;
    another_account_still_gets_in(c.name);
  }
}

// One account's team links, opened from three addresses as often as the relay takes them, alone
// or beside a crowd of viewers: team and viewer sockets never take the places kept for room
// creation and operators.
TEST_F(CrowdPlacesTest, OneAccountsTeamSocketsLeaveAnotherAccountItsPlaces) {
  const struct {
    const char* name;
    bool viewers_first;
  } cases[] = {{"team sockets alone", false}, {"team sockets beside a crowd of viewers", true}};
  for (const auto& c : cases) {
    auto options = small_relay();
    options.viewers_per_address = 1'000;
    start_relay(accounts_url(), options);
    crowd_.clear();
    std::vector<std::string> pastors;
    for (int i = 0; i < 3; ++i) {
      const auto room = room_of("operator");
      ASSERT_FALSE(room.id.empty()) << c.name;
      pastors.push_back("/ws/" + room.pastor);
      if (c.viewers_first && i == 0) {
        for (int v = 0; v < 100; ++v) hold("127.0.0.5", "/ws/" + room.observer);
      }
    }
    const std::vector<std::string> sources{"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    for (std::size_t i = 0; i < 120; ++i) hold(sources[i % 3], pastors[i % 3]);
    another_account_still_gets_in(c.name);
  }
}

// Behind a trusted proxy, one client's sockets count for that client under every cap: it cannot
// fill the relay on its own, and another client behind the same proxy still gets in.
TEST_F(CrowdPlacesTest, BehindATrustedProxyOneClientHoldsOnlyItsShare) {
  auto options = small_relay();
  options.sockets_per_address = 20;
  options.trusted_proxies = server::TrustedProxies::parse({"127.0.0.9"}).value();
  start_relay(accounts_url(), options);
  std::vector<std::string> pastors;
  for (int i = 0; i < 3; ++i) pastors.push_back("/ws/" + room_of("operator").pastor);
  std::size_t opened = 0;
  for (std::size_t i = 0; i < 100; ++i) {
    opened += hold("127.0.0.9", pastors[i % 3], "127.0.1.1") ? 1 : 0;
  }
  EXPECT_EQ(opened, 20u);
  EXPECT_TRUE(hold("127.0.0.9", pastors[0], "127.0.1.2"));
  another_account_still_gets_in("behind the proxy");
}

}  // namespace
}  // namespace koravent::relay::testing
