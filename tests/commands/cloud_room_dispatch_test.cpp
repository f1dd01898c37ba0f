// A relay that never answers must not hold the runtime: room commands keep answering meanwhile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "lan_room/room_fixture.h"
#include "support/stand_in_http.h"

namespace koravent::commands {
namespace {

using lan_room::testing::eventually;

// Lets a test wait for a reply given on another thread. The promise is shared because std::promise
// can't be copied, while the callback keeps its own handle to it. It must be declared before
// future, which is made from it.
struct PendingReply {
  std::shared_ptr<std::promise<Reply>> promise = std::make_shared<std::promise<Reply>>();
  std::future<Reply> future = promise->get_future();
  ReplyFn fn() {
    // A second reply would make set_value throw, so this also relies on each command answering
    // once.
    return [promise = promise](Reply reply) { promise->set_value(std::move(reply)); };
  }
};

TEST(CloudRoomDispatch, WaitingOnASilentRelayHoldsNoRuntimeThread) {
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    // An HTTP client that honours proxy variables could otherwise send the loopback calls
    // elsewhere. The change lasts for the rest of the process.
    unsetenv(name);
  }
  koravent::testing::StandInHttp relay(boost::asio::ip::address_v4::loopback(),
                                       [](const koravent::testing::SeenRequest&) { return ""; });
  lan_room::testing::ManualClocks clocks;
  // Two threads against three waiting calls: if each call held a thread, none would be left for
  // the room commands below.
  Runtime runtime(2, {});
  lan_room::CollaborationHost host(runtime.executor(),
                                   lan_room::testing::loopback_settings(clocks));
  OutboundHttp outbound(kOutboundHttpThreads);
  const Dispatcher dispatcher(application_commands(outbound), runtime.executor(),
                              PanicPolicy{{}, "panic"});
  const Injection injection{nullptr, &host};

  // More waiting calls than the runtime has threads.
  const std::string relay_url = "http://127.0.0.1:" + std::to_string(relay.port());
  std::vector<PendingReply> cloud(3);
  for (auto& reply : cloud) {
    ASSERT_TRUE(dispatcher.dispatch("create_cloud_collaboration_room",
                                    R"({"relayUrl":")" + relay_url + R"("})", injection,
                                    reply.fn()));
  }
  // All three requests must have reached the relay first; otherwise the room commands might run
  // before anything is waiting.
  ASSERT_TRUE(eventually([&] { return relay.requests().size() == cloud.size(); }));

  PendingReply started;
  ASSERT_TRUE(dispatcher.dispatch("start_collaboration_room", "{}", injection, started.fn()));
  // The bounded wait turns a blocked runtime into a failure instead of a hang.
  ASSERT_EQ(started.future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto room = started.future.get();
  EXPECT_TRUE(room.ok) << room.payload;

  PendingReply got;
  ASSERT_TRUE(dispatcher.dispatch("get_collaboration_room", "{}", injection, got.fn()));
  EXPECT_EQ(got.future.get().payload, room.payload);
  PendingReply listed;
  ASSERT_TRUE(dispatcher.dispatch("list_collaboration_devices", "{}", injection, listed.fn()));
  EXPECT_TRUE(listed.future.get().ok);

  for (auto& reply : cloud) {
    // A zero wait only polls. It proves the cloud calls were still unanswered while the room
    // commands completed.
    EXPECT_NE(reply.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  }
  outbound.stop();
}

}  // namespace
}  // namespace koravent::commands
