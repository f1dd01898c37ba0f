#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "lan_room/open_file_limit.h"
#include "lan_room/shared_room.h"
#include "room_fixture.h"

namespace koravent::lan_room {
namespace {

using namespace std::chrono_literals;
namespace net = boost::asio;
using testing::IdleConnection;
using testing::plain_get;
using testing::raw_exchange;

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

// The server's descriptors belong to its threads, so they are found and watched through /proc
// alone: the kernel orders what this thread does to them, ThreadSanitizer does not see it.

// How /proc names the socket listening on the port ("socket:[inode]"); empty when none.
std::string listening_socket(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    const auto colon = local.find(':');
    if (state == "0A" && colon != std::string::npos &&
        std::stoul(local.substr(colon + 1), nullptr, 16) == port) {
      return "socket:[" + inode + "]";
    }
  }
  return {};
}

// What this process's descriptor refers to, as /proc names it; empty once it is closed.
std::string file_behind(int descriptor) {
  char target[128];
  const auto size = ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), target,
                               sizeof target - 1);
  return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

// This process's descriptor of the file, or -1.
int descriptor_of(const std::string& file) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int descriptor = std::stoi(entry.path().filename().string());
    if (file_behind(descriptor) == file) return descriptor;
  }
  return -1;
}

std::vector<std::unique_ptr<IdleConnection>> open_idle(net::io_context& context, std::uint16_t port,
                                                       const std::string& source,
                                                       std::size_t count) {
  std::vector<std::unique_ptr<IdleConnection>> open;
  for (std::size_t i = 0; i < count; ++i) {
    open.push_back(std::make_unique<IdleConnection>(context, port, source));
    EXPECT_TRUE(open.back()->connected());
  }
  return open;
}

std::size_t closed_by_server(const std::vector<std::unique_ptr<IdleConnection>>& open) {
  std::size_t closed = 0;
  for (const auto& connection : open) closed += connection->closed_within(0ms) ? 1 : 0;
  return closed;
}

class RoomServerLimitsTest : public testing::RoomTest {
 protected:
  using RoomTest::RoomTest;

  testing::RawAnswer health_from(const std::string& source) {
    return raw_exchange(port_, plain_get("/health", port_), 5s, source);
  }
  bool health_answered() { return health_from("127.0.0.1").answered; }
};

// Silent connections wait a minute here: only the limits on numbers are at work.
class PatientRoomTest : public RoomServerLimitsTest {
 protected:
  PatientRoomTest() : RoomServerLimitsTest(ConnectionLimits{.first_byte_deadline = 1min}) {}
};

TEST_F(PatientRoomTest, IdleSocketsFromOneAddressLeaveTheRoomToEveryoneElse) {
  raise_open_file_limit();
  net::io_context context;
  const auto idle = open_idle(context, port_, "127.0.0.1", 512);
  // The address keeps its 16 waiting connections; the server closed the rest.
  EXPECT_TRUE(testing::eventually([&] { return closed_by_server(idle) == 512 - 16; }));

  const auto health = health_from("127.0.0.2");
  ASSERT_TRUE(health.answered);
  EXPECT_EQ(health.response.result_int(), 200);
  EXPECT_EQ(testing::upgrade_from("127.0.0.2", port_, socket_target("media")), 101);
}

TEST_F(PatientRoomTest, TheSeventeenthWaitingConnectionOfOneAddressIsRefused) {
  net::io_context context;
  const auto idle = open_idle(context, port_, "127.0.0.1", 17);
  EXPECT_TRUE(idle.back()->closed_within(5s));
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(idle[i]->exchange(plain_get("/health", port_)).response.result_int(), 200) << i;
  }
}

TEST_F(PatientRoomTest, AtMost512ConnectionsAreOpenAtOnceAndANewcomerTakesTheOldestIdlePlace) {
  raise_open_file_limit();
  net::io_context context;
  // From 32 loopback addresses, 16 each: loopback may take the places kept in reserve.
  std::vector<std::unique_ptr<IdleConnection>> open;
  for (int address = 1; address <= 32; ++address) {
    auto crowd = open_idle(context, port_, "127.0.1." + std::to_string(address), 16);
    for (auto& connection : crowd) open.push_back(std::move(connection));
  }
  // The room is full of connections that never sent a request: each newcomer is answered and
  // stays, and the one that has waited longest is closed to make its place.
  const std::string keep_alive = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<std::unique_ptr<IdleConnection>> newcomers;
  for (std::size_t newcomer = 1; newcomer <= 2; ++newcomer) {
    newcomers.push_back(
        std::make_unique<IdleConnection>(context, port_, "127.0.2." + std::to_string(newcomer)));
    const auto health = newcomers.back()->exchange(keep_alive);
    ASSERT_TRUE(health.answered) << newcomer;
    EXPECT_EQ(health.response.result_int(), 200);
    EXPECT_TRUE(open[newcomer - 1]->closed_within(5s)) << newcomer;
    EXPECT_EQ(closed_by_server(open), newcomer);
  }
}

// Connections here get 300 ms for the first byte of a request.
class HastyRoomTest : public RoomServerLimitsTest {
 protected:
  HastyRoomTest() : RoomServerLimitsTest(ConnectionLimits{.first_byte_deadline = 300ms}) {}
};

TEST_F(HastyRoomTest, AConnectionIsClosedWhenNoRequestBeginsWithinTheFirstByteDeadline) {
  net::io_context context;
  IdleConnection silent(context, port_, "127.0.0.1");
  EXPECT_TRUE(silent.closed_within(5s));

  // Once a request has begun, the rest of its header may take longer.
  IdleConnection slow(context, port_, "127.0.0.1");
  const std::string request = plain_get("/health", port_);
  ASSERT_TRUE(slow.send(request.substr(0, 4)));
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(slow.exchange(request.substr(4)).response.result_int(), 200);

  // Between two requests of a kept-alive connection the deadline holds again.
  IdleConnection kept(context, port_, "127.0.0.1");
  const std::string keep_alive = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  EXPECT_EQ(kept.exchange(keep_alive).response.result_int(), 200);
  EXPECT_TRUE(kept.closed_within(5s));
}

// A room of four connections whose clocks fail on demand, so its handlers throw.
class SmallRoomTest : public RoomServerLimitsTest {
 protected:
  SmallRoomTest() : RoomServerLimitsTest(ConnectionLimits{.connections = 4, .reserve = 0}) {}
};

TEST_F(SmallRoomTest, AConnectionWhoseHandlerThrewGivesItsPlaceBack) {
  clocks_.set_broken(true);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(raw_exchange(port_, plain_get("/join/" + tokens_["pastor"], port_)).answered);
  }
  clocks_.set_broken(false);
  std::vector<std::unique_ptr<testing::TestSocket>> devices;
  for (int i = 0; i < 4; ++i) devices.push_back(join("observer"));
  EXPECT_FALSE(health_answered()) << "four sockets fill the room";

  clocks_.set_broken(true);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(devices[i]->send(heartbeat(testing::uuid_number(i + 1))));
    EXPECT_TRUE(devices[i]->closed_within()) << i;
  }
  clocks_.set_broken(false);
  EXPECT_TRUE(testing::eventually([&] { return health_answered(); }));
  devices.clear();
  for (int i = 0; i < 4; ++i) devices.push_back(join("observer"));
}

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

TEST_F(RoomServerLimitsTest, AListenerThatFailsForGoodIsClosedAndTheRoomStaysStored) {
  auto device = join("observer");
  const std::string listener_file = listening_socket(port_);
  const int listener = descriptor_of(listener_file);
  ASSERT_GE(listener, 0);
  // A second descriptor of the same socket (a raw system call: see above), shut down for
  // reading, which fails the server's pending accept with EINVAL.
  const int probe = static_cast<int>(::syscall(SYS_dup, listener));
  ASSERT_GE(probe, 0);
  ASSERT_EQ(::shutdown(probe, SHUT_RD), 0);
  EXPECT_TRUE(testing::eventually([&] { return file_behind(listener) != listener_file; }))
      << "the server closes its listener";
  ::close(probe);
  EXPECT_FALSE(testing::port_accepts(port_));

  const auto stored = get_collaboration_room(host_);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value(), boost::json::value(descriptor_));
  // The stop still reaches the connections the room had.
  ASSERT_TRUE(stop_collaboration_room(host_).ok());
  EXPECT_TRUE(device->closed_within());
}

}  // namespace
}  // namespace koravent::lan_room
