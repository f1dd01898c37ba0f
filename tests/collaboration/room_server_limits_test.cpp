#include <sys/resource.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

#include "collaboration/open_file_limit.h"
#include "collaboration/room_connections.h"
#include "room_fixture.h"

namespace koravent::collaboration {
namespace {

using namespace std::chrono_literals;
namespace net = boost::asio;

// Sets the soft limit of open descriptors for the test and puts the old one back after.
class DescriptorLimit {
 public:
  DescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &original_); }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &original_); }
  void set(rlim_t soft) {
    rlimit limit = original_;
    limit.rlim_cur = std::min(soft, original_.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  }

 private:
  rlimit original_{};
};

// Descriptors are handed out lowest first: a limit at the lowest free one leaves none.
rlim_t lowest_free_descriptor() {
  const int probe = ::dup(0);
  ::close(probe);
  return static_cast<rlim_t>(probe);
}

class RoomServerLimitsTest : public testing::RoomTest {
 protected:
  bool health_answered() {
    return testing::raw_exchange(port_, testing::plain_get("/health", port_)).answered;
  }
};

TEST_F(RoomServerLimitsTest, RunningOutOfDescriptorsOnlyPausesAccepting) {
  DescriptorLimit limit;
  net::io_context context;
  std::vector<std::unique_ptr<net::ip::tcp::socket>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<net::ip::tcp::socket>(context));
    clients.back()->open(net::ip::tcp::v4());
  }
  // No descriptor left: the connections reach the listener, but accepting them fails.
  limit.set(lowest_free_descriptor());
  for (auto& client : clients) client->connect({net::ip::make_address_v4("127.0.0.1"), port_});
  std::this_thread::sleep_for(300ms);  // several refused accepts and retries
  limit.set(RLIM_INFINITY);
  clients.clear();
  EXPECT_TRUE(testing::eventually([&] { return health_answered(); }));
}

TEST_F(RoomServerLimitsTest, AtMost512ConnectionsAreServedAtOnce) {
  raise_open_file_limit();
  net::io_context context;
  std::vector<std::unique_ptr<net::ip::tcp::socket>> open;
  for (std::size_t i = 0; i < RoomConnections::kMaxConnections; ++i) {
    open.push_back(std::make_unique<net::ip::tcp::socket>(context));
    open.back()->connect({net::ip::make_address_v4("127.0.0.1"), port_});
  }
  // Wait until the server holds all of them, then one more is closed at once.
  const auto extra = testing::raw_exchange(port_, testing::plain_get("/health", port_), 2s);
  EXPECT_FALSE(extra.answered);
  open.pop_back();
  EXPECT_TRUE(testing::eventually([&] { return health_answered(); }));
}

}  // namespace
}  // namespace koravent::collaboration
