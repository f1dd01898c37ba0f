#pragma once

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lan_room/manual_clocks.h"
#include "lan_room/room_envelopes.h"
#include "lan_room/test_socket.h"
#include "services/relay/refused_socket.h"
#include "services/relay/relay_server.h"
#include "services/service_common/jwt.h"
#include "support/eventually.h"

namespace koravent::relay::testing {

using namespace lan_room::testing;
using koravent::testing::eventually;

inline constexpr const char* kSecret = "a-signing-secret-of-at-least-32-bytes";

// The account service's word on workspaces, as the test sets it. A workspace it has no word on
// never gets an answer: a service that is silent. Records what it was asked.
class FakeOrganisations {
 public:
  void set(const std::string& organisation, OrganisationVerdict verdict) {
    std::lock_guard lock(mutex_);
    verdicts_[organisation] = verdict;
  }

  OrganisationCheck check() {
    return [this](std::string token, std::string organisation,
                  std::function<void(OrganisationVerdict)> done) {
      std::optional<OrganisationVerdict> verdict;
      {
        std::lock_guard lock(mutex_);
        asked_.emplace_back(token, organisation);
        if (auto found = verdicts_.find(organisation); found != verdicts_.end()) {
          verdict = found->second;
        } else {
          unanswered_.push_back(std::move(done));
        }
      }
      if (verdict) done(*verdict);
    };
  }

  std::vector<std::pair<std::string, std::string>> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  std::size_t unanswered() {
    std::lock_guard lock(mutex_);
    return unanswered_.size();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, OrganisationVerdict> verdicts_;
  std::vector<std::pair<std::string, std::string>> asked_;
  std::vector<std::function<void(OrganisationVerdict)>> unanswered_;
};

// The account service's word on sessions: live unless the test set another word for the token.
// Records the tokens it was asked about.
class FakeSessions {
 public:
  void set(const std::string& token, SessionVerdict verdict) {
    std::lock_guard lock(mutex_);
    verdicts_[token] = verdict;
  }

  SessionCheck check() {
    return [this](std::string token, std::function<void(SessionVerdict)> done) {
      SessionVerdict verdict = SessionVerdict::Live;
      {
        std::lock_guard lock(mutex_);
        asked_.push_back(token);
        if (auto found = verdicts_.find(token); found != verdicts_.end()) verdict = found->second;
      }
      done(verdict);
    };
  }

  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, SessionVerdict> verdicts_;
  std::vector<std::string> asked_;
};

// A room as the test knows it from its descriptor.
struct CreatedRoom {
  std::string id;
  std::string media;
  std::string protocol;
  std::string pastor;
  std::string observer;
  boost::json::object descriptor;
};

// The token at the end of a link ("/join/<token>" or "/ws/<token>", before any query).
inline std::string token_of(std::string_view link) {
  const auto question = link.find('?');
  const auto path = link.substr(0, question);
  return std::string(path.substr(path.rfind('/') + 1));
}

// The room a creation's answer describes; its ids are empty unless it was created (201).
inline CreatedRoom created_room(const RawAnswer& answer) {
  CreatedRoom room;
  if (!answer.answered || answer.response.result_int() != 201) return room;
  room.descriptor = boost::json::parse(answer.response.body()).as_object();
  room.id = std::string(room.descriptor.at("roomId").as_string());
  room.media = token_of(room.descriptor.at("mediaSocketUrl").as_string());
  room.protocol = token_of(room.descriptor.at("protocolUrl").as_string());
  room.pastor = token_of(room.descriptor.at("pastorUrl").as_string());
  room.observer = token_of(room.descriptor.at("observerUrl").as_string());
  return room;
}

// A room's creation at the relay on `port`, closing the connection after the answer.
inline std::string creation_request(
    std::uint16_t port, const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string request = "POST /v1/rooms HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Length: 0\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  return request + "Connection: close\r\n\r\n";
}

// A relay on 127.0.0.1 with clocks under the test's hand, a fake account service (sessions live
// unless set otherwise) and an
// invitation handler that answers 418 (so the test sees the request reached it).
class RelayTest : public ::testing::Test {
 public:
  // The fixture's options with these limits, for a subclass to change further.
  static RelayOptions options_with(std::size_t rooms_per_account, std::size_t sockets_per_address,
                                   std::optional<TlsFiles> tls = std::nullopt,
                                   server::TrustedProxies trusted_proxies = {}) {
    RelayOptions options;
    options.tls = std::move(tls);
    options.trusted_proxies = std::move(trusted_proxies);
    options.rooms_per_account = rooms_per_account;
    options.sockets_per_address = sockets_per_address;
    return options;
  }

 protected:
  explicit RelayTest(std::size_t rooms_per_account = 32, std::size_t sockets_per_address = 1'000,
                     std::size_t threads = 2, std::optional<TlsFiles> tls = std::nullopt,
                     server::TrustedProxies trusted_proxies = {})
      : RelayTest(options_with(rooms_per_account, sockets_per_address, std::move(tls),
                               std::move(trusted_proxies)),
                  threads) {}

  // A relay with these options; its port, secret and clocks are the fixture's.
  explicit RelayTest(
      RelayOptions options, std::size_t threads = 2,
      std::chrono::milliseconds first_byte_deadline = RelaySetup{}.first_byte_deadline) {
    RelaySetup setup;
    setup.first_byte_deadline = first_byte_deadline;
    setup.options = std::move(options);
    setup.options.port = 0;
    setup.options.secret = kSecret;
    setup.clocks = clocks_.clocks();
    setup.check_organisation = organisations_.check();
    setup.check_session = sessions_.check();
    setup.invitations = [](server::HttpRequest request, server::Reply reply) {
      reply(server::json_response(418, R"({"message":"invitation handler"})"));
      (void)request;
    };
    setup.threads = threads;
    auto started = RelayServer::start(std::move(setup));
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error());
    if (started.ok()) server_ = std::move(started.value());
  }

  std::uint16_t port() const { return server_ ? server_->port() : 0; }

  // A session token of the account, live for an hour of the test's wall clock.
  std::string token(const std::string& account = "account-1", std::int64_t lives_for_s = 3600) {
    const std::int64_t now_s = clocks_.wall_ms() / 1000;
    return services::sign_token({{"iss", "koravent-accounts"},
                                 {"aud", "authenticated"},
                                 {"sub", account},
                                 {"exp", now_s + lives_for_s}},
                                kSecret);
  }

  RawAnswer create(const std::vector<std::pair<std::string, std::string>>& headers) {
    return raw_exchange(port(), creation_request(port(), headers));
  }

  // A room of the account; fails the test unless it is created.
  CreatedRoom create_room(const std::string& account = "account-1",
                          const std::string& feature = "collaboration") {
    const auto answer =
        create({{"Authorization", "Bearer " + token(account)}, {"x-koravent-feature", feature}});
    EXPECT_EQ(answer.response.result_int(), 201) << answer.response.body();
    return created_room(answer);
  }

  // Opens a socket of the link; fails the test unless it opens. The relay's keep-alives are
  // passed over: the test follows the room's texts.
  void join(TestSocket& socket, const std::string& token) {
    socket.pass_over(std::string(kKeepAliveText));
    ASSERT_EQ(socket.open(port(), "/ws/" + token), 101);
  }

  // An envelope of the room from the device, sent now by the test's wall clock.
  std::string frame(const CreatedRoom& room, const std::string& device,
                    boost::json::object payload) {
    return text_of(envelope(room.id, device, clocks_.wall_ms(), std::move(payload)));
  }

  // The operator sends a snapshot from `media`, and each of `readers` receives it (the sender
  // among them gets its own frame back).
  void expect_snapshot_reaches(const CreatedRoom& room, TestSocket& media,
                               std::initializer_list<TestSocket*> readers) {
    const auto snapshot = frame(room, uuid_number(1), {{"type", "snapshot"}});
    ASSERT_TRUE(media.send(snapshot));
    std::size_t n = 0;
    for (auto* reader : readers) EXPECT_EQ(reader->receive(), snapshot) << "reader " << n++;
  }

  ManualClocks clocks_;
  FakeOrganisations organisations_;
  FakeSessions sessions_;
  std::unique_ptr<RelayServer> server_;
};

// Whether a socket of the link is turned away with the refusal: the upgrade is accepted and the
// relay closes at once with the refusal's code and reason.
inline ::testing::AssertionResult told_refusal(std::uint16_t port, const std::string& token,
                                               SocketRefusal refusal) {
  TestSocket socket;
  const int status = socket.open(port, "/ws/" + token);
  if (status != 101) return ::testing::AssertionFailure() << "the handshake answered " << status;
  if (!socket.closed_within(5s) || !socket.got_close_frame()) {
    return ::testing::AssertionFailure() << "no close frame";
  }
  const auto& reason = socket.close_reason();
  if (reason.code != refusal.code ||
      std::string_view(reason.reason.data(), reason.reason.size()) != refusal.reason) {
    return ::testing::AssertionFailure()
           << "closed with " << reason.code << " \"" << reason.reason << "\"";
  }
  return ::testing::AssertionSuccess();
}

// Whether a socket of the link is told that its room is gone for good (4404 "room-unavailable").
inline ::testing::AssertionResult told_room_unavailable(std::uint16_t port,
                                                        const std::string& token) {
  return told_refusal(port, token, kRoomUnavailable);
}

// Whether a socket of the link is told that its role has no free place now (4429 "room-full").
inline ::testing::AssertionResult told_room_full(std::uint16_t port, const std::string& token) {
  return told_refusal(port, token, kRoomFull);
}

// What the relay sends back for a heartbeat: a short acknowledgement naming its message id.
inline std::string heartbeat_ack(const std::string& heartbeat) {
  const auto parsed = boost::json::parse(heartbeat);
  return boost::json::serialize(boost::json::object{
      {"dravemil", "control"}, {"type", "heartbeat-ack"}, {"messageId", parsed.at("messageId")}});
}

// The payload's type of a received text, or "" when it is none.
inline std::string type_of(const std::optional<std::string>& text) {
  if (!text) return "";
  const auto value = boost::json::parse(*text);
  return std::string(value.at("payload").at("type").as_string());
}

}  // namespace koravent::relay::testing
