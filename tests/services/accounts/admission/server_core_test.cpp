// The account service's HTTP server: connection caps, TLS, clients behind a trusted proxy and
// the throttles that hold whatever the e-mail text.
#include <gtest/gtest.h>

#include <boost/asio/ssl/stream_base.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <functional>
#include <vector>

#include "services/accounts/accounts_fixture.h"
#include "services/test_certificate.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using services::testing::TestCertificate;

constexpr const char* kSignIn = "/auth/v1/token?grant_type=password";

std::string sign_in_body(const std::string& email, const std::string& password) {
  return R"({"email":")" + email + R"(","password":")" + password + R"("})";
}

std::string sign_up_body(const std::string& email) {
  return R"({"email":")" + email +
         R"(","password":"correct horse","data":{"terms_version":"pilot-2026-09-22","privacy_version":"pilot-2026-09-22","consented_at":"2030-03-17T17:46:40Z"}})";
}

server::TrustedProxies trusting(const std::vector<std::string>& networks) {
  auto parsed = server::TrustedProxies::parse(networks);
  if (!parsed.ok()) throw std::runtime_error(parsed.error());
  return parsed.value();
}

class ServerCoreTest : public AccountsServiceTest {
 protected:
  // A wrong password for a fresh e-mail each time, so that only the address counts.
  Answer failed_sign_in(const std::string& forwarded_for, const std::string& source = "") {
    std::map<std::string, std::string> extra;
    if (!forwarded_for.empty()) extra["x-forwarded-for"] = forwarded_for;
    const std::string email = "someone" + std::to_string(++tries_) + "@example.org";
    return call(verb::post, kSignIn, sign_in_body(email, "wrong horse"), "", extra, source);
  }

  int tries_ = 0;
};

TEST_F(ServerCoreTest, IdleConnectionsFromOneAddressLeaveRoomForAnother) {
  auto startup = startup_of(test_settings(clock_));
  // Long enough that no idle connection closes by itself while the test runs.
  startup.connection_limits.first_byte_deadline = std::chrono::minutes(5);
  start(std::move(startup));

  net::io_context io;
  std::vector<net::ip::tcp::socket> idle;
  for (int i = 0; i < 300; ++i) {
    idle.emplace_back(io);
    idle.back().connect({net::ip::make_address("127.0.0.1"), server_->port()});
  }
  // Another client is answered at once.
  const auto other = call(verb::post, kSignIn, sign_in_body("ruth@example.org", "wrong horse"), "",
                          {}, "127.0.0.2");
  EXPECT_EQ(other.status, 400u) << other.body;
  // The flooding address has used up its places: its next connection is closed unanswered.
  EXPECT_ANY_THROW(call(verb::get, "/auth/v1/user"));
}

TEST_F(ServerCoreTest, ALongEmailIsRefusedBeforeAnyWorkAndTheThrottleStillHolds) {
  sign_up("ruth@example.org");
  const std::string long_email = std::string(4096, 'a') + "@example.org";
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(call(verb::post, kSignIn, sign_in_body("ruth@example.org", "wrong horse")).status,
              400u)
        << i;
  }
  const auto events_before = owner_value(database_, "select count(*) from auth.throttle_events");

  struct Route {
    const char* target;
    std::string body;
    const char* message;
    unsigned status;  // a sign-up refuses what it cannot take with 422, as it always does
  };
  const Route routes[] = {
      {kSignIn, sign_in_body(long_email, "correct horse"), "Invalid login credentials", 400},
      {"/auth/v1/signup", sign_up_body(long_email), "Enter a valid email address.", 422},
      {"/auth/v1/recover", R"({"email":")" + long_email + R"("})", "Enter a valid email address.",
       400},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.target);
    const auto refused = call(verb::post, route.target, route.body);
    EXPECT_EQ(refused.status, route.status) << refused.body;
    EXPECT_EQ(text_of(refused.json(), "msg"), route.message);
  }
  // Nothing was counted or written for them.
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.throttle_events"), events_before);
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.users"), "1");

  const auto right = call(verb::post, kSignIn, sign_in_body("ruth@example.org", "correct horse"));
  EXPECT_EQ(right.status, 429u) << right.body;
  // Subjects are kept hashed: no address or e-mail text in the table.
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from auth.throttle_events "
                        "where subject like '%ruth%' or subject like '%127.0.0.1%'"),
            "0");
}

TEST_F(ServerCoreTest, BehindATrustedProxyEachClientHasItsOwnThrottle) {
  auto startup = startup_of(test_settings(clock_));
  startup.trusted_proxies = trusting({"127.0.0.1/32"});
  start(std::move(startup));
  ::testing::internal::CaptureStderr();

  for (int i = 0; i < 10; ++i) ASSERT_EQ(failed_sign_in("203.0.113.5").status, 400u) << i;
  EXPECT_EQ(failed_sign_in("203.0.113.5").status, 429u);
  // The proxy's own hop, added to what the client claimed, is skipped.
  EXPECT_EQ(failed_sign_in("198.51.100.7, 203.0.113.5, 127.0.0.1").status, 429u);
  // Another client of the same proxy is not held back.
  EXPECT_EQ(failed_sign_in("203.0.113.6").status, 400u);
  EXPECT_EQ(failed_sign_in("203.0.113.5, 203.0.113.6").status, 400u);

  server_->stop();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("203.0.113.5 POST /auth/v1/token 429"), std::string::npos) << log;
  EXPECT_NE(log.find("203.0.113.6 POST /auth/v1/token 400"), std::string::npos) << log;
}

TEST_F(ServerCoreTest, AnUntrustedPeersForwardedForIsIgnored) {
  auto startup = startup_of(test_settings(clock_));
  startup.trusted_proxies = trusting({"127.0.0.1/32"});
  start(std::move(startup));

  // 127.0.0.2 is no trusted proxy: whatever it claims, it is one client.
  for (int i = 0; i < 10; ++i) {
    const std::string claimed = "203.0.113." + std::to_string(i + 1);
    ASSERT_EQ(failed_sign_in(claimed, "127.0.0.2").status, 400u) << i;
  }
  EXPECT_EQ(failed_sign_in("203.0.113.99", "127.0.0.2").status, 429u);
  EXPECT_EQ(failed_sign_in("", "127.0.0.2").status, 429u);
  // The trusted proxy's clients are others.
  EXPECT_EQ(failed_sign_in("203.0.113.99").status, 400u);
}

// Behind a trusted proxy, IPv6 clients of one /64 are one client for every throttle: its
// addresses share the limits of sign-in failures, sign-ups and recovery, and the next /64 has
// its own.
TEST_F(ServerCoreTest, AnIPv6NetworkIsOneClientForEveryThrottle) {
  auto startup = startup_of(test_settings(clock_));
  startup.trusted_proxies = trusting({"127.0.0.1/32"});
  start(std::move(startup));
  struct Throttle {
    const char* name;
    std::function<unsigned(const std::string& forwarded_for, int n)> attempt;
    unsigned passed;
  };
  const auto from = [&](const std::string& forwarded_for, const std::string& target,
                        const std::string& body) {
    return call(verb::post, target, body, "", {{"x-forwarded-for", forwarded_for}}).status;
  };
  const Throttle throttles[] = {
      {"sign-in failures",
       [&](const std::string& client, int n) {
         return from(client, kSignIn,
                     sign_in_body("p" + std::to_string(n) + "@example.org", "wrong horse"));
       },
       400},
      {"sign-ups",
       [&](const std::string& client, int n) {
         return from(client, "/auth/v1/signup",
                     sign_up_body("new" + std::to_string(n) + "@example.org"));
       },
       200},
      {"recovery",
       [&](const std::string& client, int n) {
         return from(client, "/auth/v1/recover",
                     R"({"email":"r)" + std::to_string(n) + R"(@example.org"})");
       },
       200},
  };
  int n = 0;
  int network = 0;
  for (const auto& throttle : throttles) {
    SCOPED_TRACE(throttle.name);
    const std::string prefix = "2001:db8:" + std::to_string(++network) + ":7::";
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(throttle.attempt(prefix + std::to_string(i + 1), ++n), throttle.passed) << i;
    }
    EXPECT_EQ(throttle.attempt(prefix + "99", ++n), 429u) << "another address of the /64";
    EXPECT_EQ(
        throttle.attempt("2001:db8:" + std::to_string(network) + ":7:abcd:1234:5678:9abc", ++n),
        429u);
    EXPECT_EQ(throttle.attempt("2001:db8:" + std::to_string(network) + ":8::1", ++n),
              throttle.passed)
        << "the next /64";
  }
}

// One request over TLS to 127.0.0.1, checked against the certificate; unanswered when the
// handshake or the exchange fails.
std::optional<Answer> https_call(unsigned short port, const TestCertificate& certificate,
                                 const std::string& target) {
  net::io_context io;
  auto context = certificate.client_context();
  beast::ssl_stream<beast::tcp_stream> stream(io, context);
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
  beast::error_code error;
  beast::get_lowest_layer(stream).connect({net::ip::make_address("127.0.0.1"), port}, error);
  if (!error) stream.handshake(net::ssl::stream_base::client, error);
  if (error) return std::nullopt;
  http::request<http::string_body> request{http::verb::get, target, 11};
  request.set(http::field::host, "127.0.0.1");
  request.set("apikey", kPublicKey);
  http::write(stream, request, error);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!error) http::read(stream, buffer, response, error);
  if (error) return std::nullopt;
  return Answer{response.result_int(), response.body(), {}};
}

TEST_F(ServerCoreTest, WithCertificateAndKeyItServesOnlyHttpsAndAWrongKeyStopsTheStart) {
  const TestCertificate certificate;
  const TestCertificate other;
  auto mismatched = startup_of(test_settings(clock_));
  mismatched.tls =
      server::TlsFiles{certificate.certificate_path().string(), other.key_path().string()};
  const auto refused = AccountsServer::start(std::move(mismatched));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("does not belong to the certificate"), std::string::npos)
      << refused.error();

  auto startup = startup_of(test_settings(clock_));
  startup.tls =
      server::TlsFiles{certificate.certificate_path().string(), certificate.key_path().string()};
  start(std::move(startup));
  const auto answer = https_call(server_->port(), certificate, "/auth/v1/user");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 401u) << answer->body;
  // Plain HTTP on the TLS port gets no answer.
  EXPECT_ANY_THROW(call(verb::get, "/auth/v1/user"));
}

}  // namespace
}  // namespace koravent::accounts::testing
