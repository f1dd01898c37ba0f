#pragma once

// The relay under load, forked like the room server: a room of its own, made as the desktop
// makes one, by POST /v1/rooms with an account's token signed with the relay's secret.
#include <sodium.h>

#include <algorithm>
#include <boost/json/parse.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "server_process.h"
#include "services/accounts/loopback_client.h"
#include "services/relay/relay_server.h"
#include "services/service_common/jwt.h"

namespace koravent::bench {

inline constexpr const char* kRelaySecret = "a-relay-signing-secret-for-the-benchmarks";

// An account's session token, as the account service would sign it, live for an hour.
inline std::string relay_session_token(const std::string& account) {
  const auto now_s = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return services::sign_token({{"iss", "koravent-accounts"},
                               {"aud", "authenticated"},
                               {"sub", account},
                               {"exp", now_s + 3600}},
                              kRelaySecret);
}

// The token at the end of a link ("/join/<token>" or "/ws/<token>"), before any query.
inline std::string link_token(std::string_view link) {
  const auto path = link.substr(0, link.find('?'));
  return std::string(path.substr(path.rfind('/') + 1));
}

// A relay on 127.0.0.1 with as many I/O threads as koravent-relay takes on this machine, and one
// room without a workspace.
inline ServerProcess start_relay_server() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  const auto forked = fork_server([](const ServerChild& child) {
    relay::RelaySetup setup;
    setup.options.port = 0;
    setup.options.secret = kRelaySecret;
    // The load is on room traffic: the account service's word on the one session is taken as
    // given.
    setup.check_session = [](std::string, std::function<void(relay::SessionVerdict)> done) {
      done(relay::SessionVerdict::Live);
    };
    setup.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 16);
    auto server = relay::RelayServer::start(std::move(setup));
    const bool told = child.announce(server.ok() ? std::to_string(server.value()->port()) : "");
    child.wait_for_end();
    if (!server.ok()) return 1;
    server.value()->stop();
    return told ? 0 : 1;
  });
  ServerProcess server{"relay", forked.pid, forked.control};
  if (forked.line.empty()) {
    stop_server(server);
    throw std::runtime_error("the relay did not start");
  }
  server.port = static_cast<std::uint16_t>(std::stoi(forked.line));

  const auto created = accounts::testing::send(
      server.port, boost::beast::http::verb::post, "/v1/rooms", "",
      {{"Authorization", "Bearer " + relay_session_token("bench-operator")}});
  if (created.status != 201) {
    stop_server(server);
    throw std::runtime_error("the relay made no room: " + std::to_string(created.status));
  }
  const auto descriptor = created.json().as_object();
  server.session_id = std::string(descriptor.at("roomId").as_string());
  server.tokens["media"] = link_token(descriptor.at("mediaSocketUrl").as_string());
  for (const char* role : {"protocol", "pastor", "observer"}) {
    server.tokens[role] = link_token(descriptor.at(std::string(role) + "Url").as_string());
  }
  return server;
}

}  // namespace koravent::bench
