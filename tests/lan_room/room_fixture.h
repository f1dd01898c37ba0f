/*
 * Gives tests a real room to talk to over loopback. A host runs on its own runtime with manual
 * clocks, and the derived fixture starts a room and unpacks its descriptor into port, PIN, session
 * id and role tokens. Helpers then open a role's socket and write frames for a given device,
 * stamped with the same clock the room reads. The tokens exist only after SetUp, so the socket
 * helpers depend on it.
 */
#pragma once

#include <gtest/gtest.h>

#include <boost/json/value.hpp>
#include <map>
#include <string>
#include <thread>

#include "desktop_common/runtime.h"
#include "lan_room/collaboration_host.h"
#include "lan_room/room_commands.h"
#include "manual_clocks.h"
#include "room_envelopes.h"
#include "support/eventually.h"
#include "test_socket.h"

namespace koravent::lan_room::testing {

using koravent::testing::eventually;

inline RoomHostSettings loopback_settings(const ManualClocks& clocks,
                                          ConnectionLimits limits = {}) {
  RoomHostSettings settings;
  // These functions share state with the ManualClocks, so advancing it later also moves the time
  // of a room already running.
  settings.clocks = clocks.clocks();
  settings.connection_limits = limits;
  settings.listen_address = boost::asio::ip::address_v4::loopback();
  // A fixed answer, so the test does not depend on the machine's own network.
  settings.lan_address = [] { return boost::asio::ip::address_v4::loopback(); };
  return settings;
}

// A host on its own runtime whose rooms listen on 127.0.0.1, with clocks under the test's hand.
class RoomHostTest : public ::testing::Test {
 protected:
  RoomHostTest() = default;
  // Rooms whose server keeps these limits on its connections.
  explicit RoomHostTest(ConnectionLimits limits)
      : host_{runtime_.executor(), loopback_settings(clocks_, limits)} {}

  boost::json::object start_room() {
    // EXPECT is used because ASSERT cannot return from a function with a result. On failure the
    // object is empty, and the first at() in SetUp throws, which ends the test there.
    auto started = start_collaboration_room(host_);
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error());
    return started.ok() ? started.value().as_object() : boost::json::object();
  }

  // The order matters: members are built from top to bottom and destroyed in reverse, and the host
  // uses both the clocks and the runtime's executor.
  ManualClocks clocks_;
  Runtime runtime_{2, nullptr};
  CollaborationHost host_{runtime_.executor(), loopback_settings(clocks_)};
};

// A test with one running room: its port, PIN, tokens by role, and its shared state.
class RoomTest : public RoomHostTest {
 protected:
  using RoomHostTest::RoomHostTest;

  void SetUp() override {
    descriptor_ = start_room();
    port_ = descriptor_.at("port").to_number<std::uint16_t>();
    pin_ = std::string(descriptor_.at("pin").as_string());
    session_ = std::string(descriptor_.at("sessionId").as_string());
    for (const auto* role : {"media", "protocol", "pastor", "observer"}) {
      const std::string url(descriptor_.at(std::string(role) + "Url").as_string());
      // The token is what follows the last slash: a link ending in /join/ab12 gives ab12.
      tokens_[role] = url.substr(url.rfind('/') + 1);
    }
  }

  // The lock is held only for the copy. The copy points to the room's own device table and revoked
  // set, so a change made through it reaches the running room. A room must have been started.
  RoomServerState state() {
    auto slot = host_.room_slot().lock();
    return slot->room->server_state;
  }

  std::string socket_target(const std::string& role) const {
    // at() throws for a role that SetUp did not fill in, instead of producing a link with an empty
    // token.
    return "/ws/" + tokens_.at(role) + "?pin=" + pin_;
  }

  // A device's socket on the role's link, open and reading.
  std::unique_ptr<TestSocket> join(const std::string& role, int receive_buffer = 0) {
    auto socket = std::make_unique<TestSocket>(receive_buffer);
    // 101 is the HTTP status for a completed WebSocket upgrade. A different status marks the test
    // as failed, but the socket is still returned.
    EXPECT_EQ(socket->open(port_, socket_target(role)), 101);
    return socket;
  }

  std::string heartbeat(const std::string& device) const {
    return text_of(envelope(session_, device, clocks_.wall_ms(), heartbeat_payload()));
  }
  std::string timing_request(const std::string& device, const std::string& role,
                             const std::string& request_id) const {
    return text_of(
        envelope(session_, device, clocks_.wall_ms(),
                 timing_request_payload(session_, device, role, request_id, clocks_.wall_ms())));
  }
  std::string team_message(const std::string& device, const std::string& role,
                           const std::string& text) const {
    return text_of(
        envelope(session_, device, clocks_.wall_ms(),
                 team_message_payload(session_, device, role, uuid_number(next_message_number()),
                                      text, clocks_.wall_ms())));
  }
  std::string decision(const std::string& device, const std::string& request_id) const {
    return text_of(envelope(session_, device, clocks_.wall_ms(),
                            decision_payload("timing-decision", request_id, "approve")));
  }

  boost::json::object descriptor_;
  std::uint16_t port_ = 0;
  std::string pin_;
  std::string session_;
  std::map<std::string, std::string> tokens_;
};

}  // namespace koravent::lan_room::testing
