/*
 * Checks that an exception thrown while one accepted connection is handled does not end the accept
 * loop, and that the port stops accepting once the loop is closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/strand.hpp>
#include <stdexcept>
#include <vector>

#include "lan_room/room_fixture.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

TEST(AcceptLoop, GoesOnAcceptingAfterAConnectionWhoseHandlingThrew) {
  std::atomic<int> handed{0};
  Runtime runtime{2, nullptr};
  tcp::acceptor listener(net::make_strand(runtime.executor()));
  listener.open(tcp::v4());
  listener.bind({net::ip::address_v4::loopback(), 0});
  listener.listen();
  // Port 0 let the system choose, so the real port is read before the listener is moved away.
  const auto port = listener.local_endpoint().port();
  auto loop = AcceptLoop::start(runtime.executor(), std::move(listener), [&](tcp::socket) {
    // The old value is tested, so just the first connection throws, yet it counts towards the 3.
    if (handed++ == 0) throw std::runtime_error("serving failed");
  });

  net::io_context context;
  std::vector<tcp::socket> clients;
  for (int i = 0; i < 3; ++i) {
    clients.emplace_back(context);
    clients.back().connect({net::ip::address_v4::loopback(), port});
  }
  EXPECT_TRUE(testing::eventually([&] { return handed == 3; }));
  loop->close();
  EXPECT_TRUE(testing::eventually([&] { return !testing::port_accepts(port); }));
}

}  // namespace
}  // namespace koravent::lan_room
