/*
 * Runs the room commands against a real host and compares their whole answers as text, then checks
 * from the client side what became of the room's port and sockets. A manually advanced clock
 * crosses the join window without waiting. The last tests call the PIN, credential and LAN probe
 * functions directly, with no room. Ports and connections may be released only after a command
 * returns, so the tests wait for that.
 */
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <boost/uuid/uuid.hpp>
#include <future>
#include <regex>

#include "lan_room/lan_probe.h"
#include "lan_room/room_devices.h"
#include "lan_room/shared_room.h"
#include "room_fixture.h"

namespace koravent::lan_room {
namespace {

using namespace std::chrono_literals;
using testing::RoomHostTest;

// Folds success and failure into one string, so a single comparison covers both: a JSON null
// prints as "null", and an error gets the prefix "failed: ".
std::string serialized(const Result<boost::json::value>& result) {
  return result.ok() ? boost::json::serialize(result.value()) : "failed: " + result.error();
}

std::uint16_t port_of(const boost::json::object& descriptor) {
  return descriptor.at("port").to_number<std::uint16_t>();
}

TEST_F(RoomHostTest, StartAnswersOneCompactDescriptorThatGetAndStartsRepeatWithinTheWindow) {
  const auto first = serialized(start_collaboration_room(host_));
  // The match covers the whole text, so member order, spacing and the absence of extra members all
  // count. Group 2 is the port, and its back-references force every URL onto it; groups 3 to 6 are
  // the four link tokens. The socket URL must repeat the media token (group 3) and the PIN (group
  // 7).
  const std::regex form(
      R"re(\{"transport":"local","sessionId":"([0-9a-f]{32})","port":([1-9][0-9]*),)re"
      R"re("localAddress":"http://127\.0\.0\.1:\2",)re"
      R"re("mediaUrl":"http://127\.0\.0\.1:\2/join/([0-9a-f]{32})",)re"
      R"re("protocolUrl":"http://127\.0\.0\.1:\2/join/([0-9a-f]{32})",)re"
      R"re("pastorUrl":"http://127\.0\.0\.1:\2/join/([0-9a-f]{32})",)re"
      R"re("observerUrl":"http://127\.0\.0\.1:\2/join/([0-9a-f]{32})",)re"
      R"re("expiresInSeconds":43200,"pin":"([0-9]{6})",)re"
      R"re("mediaSocketUrl":"ws://127\.0\.0\.1:\2/ws/\3\?pin=\7"\})re");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(first, parts, form)) << first;
  const std::set<std::string> ids{parts[1], parts[3], parts[4], parts[5], parts[6]};
  EXPECT_EQ(ids.size(), 5u) << "session id and tokens must all differ";

  EXPECT_EQ(serialized(start_collaboration_room(host_)), first);
  EXPECT_EQ(serialized(get_collaboration_room(host_)), first);
  // To the last second of its join window.
  clocks_.advance(43'199s);
  EXPECT_EQ(serialized(start_collaboration_room(host_)), first);
  EXPECT_EQ(serialized(get_collaboration_room(host_)), first);
}

TEST_F(RoomHostTest, AStartAfterTheJoinWindowReplacesTheRoomThatNowRefusesEveryone) {
  const auto old = start_room();
  const auto old_port = port_of(old);
  const std::string socket_url(old.at("mediaSocketUrl").as_string());
  testing::TestSocket device;
  // The handshake takes the port separately, so scheme, host and port are cut off and the target
  // starts at /ws/.
  ASSERT_EQ(device.open(old_port, socket_url.substr(socket_url.find("/ws/"))), 101);

  // Exactly 43,200 s after the start the window is already over; one second less, as the test
  // above shows, still repeats the old room.
  clocks_.advance(43'200s);
  // A get still shows the room as it was.
  EXPECT_EQ(serialized(get_collaboration_room(host_)), boost::json::serialize(old));

  const auto fresh = start_room();
  ASSERT_FALSE(fresh.empty());
  for (const auto* key : {"sessionId", "pin", "port", "mediaUrl", "observerUrl"}) {
    EXPECT_NE(fresh.at(key), old.at(key)) << key;
  }
  EXPECT_EQ(serialized(get_collaboration_room(host_)), boost::json::serialize(fresh));
  EXPECT_EQ(serialized(start_collaboration_room(host_)), boost::json::serialize(fresh));
  EXPECT_TRUE(device.closed_within(5s));
  EXPECT_TRUE(testing::eventually([&] { return !testing::port_accepts(old_port); }));
  EXPECT_TRUE(testing::port_accepts(port_of(fresh)));
}

TEST_F(RoomHostTest, StopReleasesThePortAndClosesEveryConnectionOfTheRoom) {
  EXPECT_EQ(serialized(stop_collaboration_room(host_)), "null");
  EXPECT_EQ(serialized(get_collaboration_room(host_)), "null");

  const auto descriptor = start_room();
  const auto port = port_of(descriptor);
  const std::string media_socket(descriptor.at("mediaSocketUrl").as_string());
  testing::TestSocket device;
  ASSERT_EQ(device.open(port, media_socket.substr(media_socket.find("/ws/"))), 101);
  // An idle HTTP connection, kept alive after its answer.
  boost::asio::io_context context;
  boost::asio::ip::tcp::socket idle(context);
  idle.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});

  EXPECT_EQ(serialized(stop_collaboration_room(host_)), "null");
  EXPECT_EQ(serialized(get_collaboration_room(host_)), "null");
  EXPECT_TRUE(device.closed_within(5s));
  // The stop drops the TCP connection without a WebSocket close frame, so clients see an abrupt
  // end.
  EXPECT_FALSE(device.got_close_frame());
  char byte = 0;
  boost::system::error_code error;
  // Blocks until the server ends the connection. An orderly end of file and a reset both set the
  // error, and either counts.
  idle.read_some(boost::asio::buffer(&byte, 1), error);
  EXPECT_TRUE(error) << "the idle connection must be closed";
  EXPECT_TRUE(testing::eventually([&] { return !testing::port_accepts(port); }));

  // The next room is a new one.
  const auto next = start_room();
  EXPECT_NE(next.at("sessionId"), descriptor.at("sessionId"));
  EXPECT_NE(next.at("mediaUrl"), descriptor.at("mediaUrl"));
}

TEST_F(RoomHostTest, OverlappingStartsBothAnswerTheOneRoomThatStays) {
  std::promise<void> go;
  auto ready = go.get_future().share();
  auto racer = [&] {
    ready.wait();
    return serialized(start_collaboration_room(host_));
  };
  // The async policy gives each racer its own thread. A deferred call would run only inside get(),
  // one after the other, and nothing would overlap.
  auto a = std::async(std::launch::async, racer);
  auto b = std::async(std::launch::async, racer);
  go.set_value();
  const auto first = a.get();
  EXPECT_EQ(b.get(), first);
  EXPECT_EQ(serialized(get_collaboration_room(host_)), first);
}

TEST(RoomStart, AStopWhileTheRoomIsBeingBuiltWins) {
  testing::ManualClocks clocks;
  Runtime runtime(2, nullptr);
  auto settings = testing::loopback_settings(clocks);
  // The settings must exist before the host, yet their callback needs the host. The callback
  // therefore holds a reference to this pointer, which must be set before the first start.
  CollaborationHost* self = nullptr;
  // The stop arrives between binding and storing (the LAN probe runs in between).
  settings.lan_address = [&self] {
    // The stop takes the room lock, so the start must not be holding it while it asks for the LAN
    // address.
    EXPECT_EQ(serialized(stop_collaboration_room(*self)), "null");
    return boost::asio::ip::address_v4::loopback();
  };
  CollaborationHost host(runtime.executor(), settings);
  self = &host;
  EXPECT_EQ(serialized(start_collaboration_room(host)), "failed: no collaboration room");
  EXPECT_EQ(serialized(get_collaboration_room(host)), "null");
}

TEST(RoomStart, ABindFailureNamesTheSystemErrorAndLeavesNoRoom) {
  testing::ManualClocks clocks;
  Runtime runtime(2, nullptr);
  auto settings = testing::loopback_settings(clocks);
  // An address of no interface here: binding fails, nothing is sent anywhere.
  settings.listen_address = boost::asio::ip::make_address_v4("192.0.2.1");
  CollaborationHost host(runtime.executor(), settings);
  const auto answer = serialized(start_collaboration_room(host));
  // rfind with position 0 can match only at the start, which makes this a prefix test. The
  // system's wording varies, so the next check asks only for some text after it.
  EXPECT_EQ(answer.rfind("failed: unable to start collaboration room: ", 0), 0u) << answer;
  EXPECT_GT(answer.size(), std::string("failed: unable to start collaboration room: ").size());
  EXPECT_EQ(serialized(get_collaboration_room(host)), "null");
}

TEST_F(RoomHostTest, EveryRoomCommandRefusesOnceTheRoomLockIsUnusable) {
  start_room();
  try {
    // The guard is destroyed while the exception unwinds, and that makes the lock refuse from then
    // on. A guard released normally leaves the commands working.
    auto slot = host_.room_slot().lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  const std::string refused = "failed: room lock unavailable";
  EXPECT_EQ(serialized(start_collaboration_room(host_)), refused);
  EXPECT_EQ(serialized(get_collaboration_room(host_)), refused);
  EXPECT_EQ(serialized(stop_collaboration_room(host_)), refused);
  EXPECT_EQ(serialized(list_collaboration_devices(host_)), refused);
  EXPECT_EQ(serialized(revoke_collaboration_device(host_, testing::uuid_number(1))), refused);
  // The id check comes before any lock.
  EXPECT_EQ(serialized(revoke_collaboration_device(host_, "phone")), "failed: invalid device id");
}

TEST(RoomPin, IsTheFirstFourBytesModuloAMillionInSixDigits) {
  struct Case {
    std::array<std::uint8_t, 4> bytes;
    const char* pin;
  };
  // The four bytes are read big-endian and padded with zeros to six digits: 00 00 10 79 is 4,217,
  // giving "004217"; 3b 9a ca 07 is 1,000,000,007, giving "000007" after the modulo; 00 0f 42 40
  // is exactly 1,000,000 and wraps to "000000".
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, "000000"}, {{0x00, 0x00, 0x10, 0x79}, "004217"},
      {{0x00, 0x01, 0x86, 0x9f}, "099999"}, {{0x00, 0x0f, 0x42, 0x3f}, "999999"},
      {{0x00, 0x0f, 0x42, 0x40}, "000000"}, {{0x3b, 0x9a, 0xca, 0x07}, "000007"},
      {{0xff, 0xff, 0xff, 0xff}, "967295"}, {{0x12, 0x34, 0x56, 0x78}, "419896"},
  };
  for (const auto& c : cases) {
    boost::uuids::uuid id{};
    std::fill(id.begin(), id.end(), 0xee);  // the other bytes play no part
    std::copy(c.bytes.begin(), c.bytes.end(), id.begin());
    EXPECT_EQ(room_pin_from_uuid(id), c.pin);
  }
}

TEST(RoomIds, AreFreshLowerCaseHexadecimal) {
  const auto a = make_room_credentials();
  const auto b = make_room_credentials();
  ASSERT_TRUE(a.ok() && b.ok());
  const std::regex hex("[0-9a-f]{32}");
  for (const auto& id : {a.value().session_id, a.value().media_token, a.value().observer_token}) {
    EXPECT_TRUE(std::regex_match(id, hex)) << id;
  }
  EXPECT_TRUE(std::regex_match(a.value().pin, std::regex("[0-9]{6}")));
  EXPECT_NE(a.value().session_id, b.value().session_id);
}

TEST(LanProbe, FallsBackToLoopbackAndFollowsTheEnvironment) {
  // Builds a lookup that knows one variable only and reports any other name as unset, so the
  // machine's real environment has no influence.
  const auto env = [](std::optional<std::string> value) -> EnvLookup {
    return [value](const std::string& name) {
      return name == "KORAVENT_LAN_PROBE_TARGET" ? value : std::nullopt;
    };
  };
  const auto loopback = boost::asio::ip::address_v4::loopback();

  const auto compiled_in = lan_probe_target(env(std::nullopt));
  ASSERT_TRUE(compiled_in);
  EXPECT_EQ(compiled_in->address().to_string(), kDefaultLanProbeTarget);
  EXPECT_EQ(compiled_in->port(), 80);

  const auto overridden = lan_probe_target(env("127.0.0.1"));
  ASSERT_TRUE(overridden);
  EXPECT_EQ(probe_lan_address(overridden), loopback);

  // Text that is no address yields no target instead of the built-in default, and without a target
  // the probe answers loopback. from_environment chains the two steps.
  EXPECT_FALSE(lan_probe_target(env("not an address")));
  EXPECT_EQ(probe_lan_address(std::nullopt), loopback);
  EXPECT_EQ(RoomHostSettings::from_environment(env("not an address")).lan_address(), loopback);
  EXPECT_EQ(RoomHostSettings::from_environment(env("127.0.0.1")).lan_address(), loopback);
}

}  // namespace
}  // namespace koravent::lan_room
