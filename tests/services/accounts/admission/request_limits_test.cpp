// What a caller can make the account service hold: a body is judged on its header before any
// byte of it is read, bodies held at once stay within the body budget, and a full connection
// table still serves a newcomer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/write.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "server/http_connection_base.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/raw_connection.h"
#include "services/service_common/jwt.h"
#include "support/eventually.h"
#include "support/forked_process.h"

namespace koravent::accounts::testing {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using boost::beast::http::verb;
using koravent::testing::eventually;
using namespace std::chrono_literals;

constexpr const char* kOrigin = kTestOrigin;

// The origin whose pages may read the answer; "" when none may.
std::string allowed_origin(const Answer& answer) {
  const auto found = answer.headers.find("Access-Control-Allow-Origin");
  return found == answer.headers.end() ? "" : found->second;
}

// The header, and of the body only `body_start`; the answer must come without the rest.
std::optional<Answer> answer_to_header(unsigned short port, const std::string& header,
                                       const std::string& body_start = "") {
  net::io_context io;
  RawConnection connection(io, port);
  connection.send(header + body_start);
  return connection.answer();
}

class RequestLimitsTest : public AccountsServiceTest {
 protected:
  // A token signed with the service's secret for a session that does not exist.
  std::string forged_token() {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    return services::sign_token({{"iss", "koravent-accounts"},
                                 {"aud", "authenticated"},
                                 {"sub", "00000000-0000-4000-8000-000000000001"},
                                 {"session_id", "00000000-0000-4000-8000-000000000002"},
                                 {"exp", now + 3600}},
                                "another-secret-of-at-least-32-bytes!!");
  }
};

TEST_F(RequestLimitsTest, ARequestIsJudgedOnItsHeaderBeforeItsBodyIsRead) {
  const auto session = sign_up("ruth@example.org");
  const std::string access = text_of(session, "access_token");
  const auto ended = sign_up("ended@example.org");
  const std::string ended_access = text_of(ended, "access_token");
  ASSERT_EQ(call(verb::post, "/auth/v1/logout", "", ended_access).status, 204u);

  struct Case {
    const char* name;
    std::string header;
    unsigned status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a table without a session", header_of("POST " + std::string(kUpload), kMiB), 401,
       "Sign in to continue."},
      {"a procedure with a token the service never signed",
       header_of("POST /rest/v1/rpc/list_my_organisations", kMiB, forged_token()), 401,
       "Sign in to continue."},
      {"a wrong key", header_of("POST " + std::string(kUpload), kMiB, access, "kv_wrong_key"), 401,
       "Invalid API key"},
      {"a signed-out session's large upload",
       header_of("POST " + std::string(kUpload), kMiB, ended_access), 403,
       "Your session has ended. Sign in again."},
      {"an upload past 16 MiB", header_of("POST " + std::string(kUpload), 16 * kMiB + 1, access),
       413, "The request is too large."},
      {"a sign-in past 64 KiB", header_of(std::string("POST ") + kSignIn, 64 * 1024 + 1), 413,
       "The request is too large."},
      {"a sign-up past 64 KiB", header_of("POST /auth/v1/signup", 64 * 1024 + 1), 413,
       "The request is too large."},
      {"a mailed link's page past 64 KiB", header_of("POST /account/confirm", 64 * 1024 + 1), 413,
       "The request is too large."},
  };
  for (const auto& c : cases) {
    // Only the header is sent: an answer that waited for the body would never come.
    const auto answer = answer_to_header(server_->port(), c.header);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    const auto json = answer->json();
    const auto& body = json.as_object();
    const auto* message =
        body.contains("msg") ? body.if_contains("msg") : body.if_contains("message");
    ASSERT_NE(message, nullptr) << c.name << ": " << answer->body;
    EXPECT_EQ(message->as_string(), c.message) << c.name;
    EXPECT_EQ(allowed_origin(*answer), kOrigin) << c.name;
  }

  // Up to its limit a body is read: 64 KiB for a sign-in, more for a signed-in upload.
  const std::string sign_in_body =
      R"({"email":"ruth@example.org","password":"wrong horse","padding":")";
  const std::string padded =
      sign_in_body + std::string(64 * 1024 - sign_in_body.size() - 2, ' ') + "\"}";
  const auto read_sign_in = call(verb::post, kSignIn, padded);
  EXPECT_EQ(read_sign_in.status, 400u) << read_sign_in.body;
  EXPECT_EQ(text_of(read_sign_in.json(), "msg"), "Invalid login credentials");
  const auto read_upload = call(verb::post, kUpload, json_of_size(256 * 1024), access);
  EXPECT_EQ(read_upload.status, 400u) << read_upload.body;
  EXPECT_EQ(text_of(read_upload.json(), "message"), "Each row must be a JSON object.");
}

// A body of unknown length is refused when it passes its limit, in the form of its routes, and
// a page can read why.
TEST_F(RequestLimitsTest, AChunkedBodyPastItsLimitIsRefusedInTheFormOfItsRoutes) {
  const std::string access = text_of(sign_up("ruth@example.org"), "access_token");
  struct Case {
    const char* name;
    std::string request;
    const char* message_field;
  };
  const std::vector<Case> cases = {
      {"a sign-in",
       chunked_header_of(std::string("POST ") + kSignIn) + chunk_of(32 * 1024) + "8001\r\n", "msg"},
      {"a mailed link's page", chunked_header_of("POST /account/confirm") + "10001\r\n", "msg"},
      {"a signed-in upload",
       chunked_header_of("POST " + std::string(kUpload), access) + chunk_of(1024) + "1000000\r\n",
       "message"},
  };
  for (const auto& c : cases) {
    net::io_context io;
    RawConnection connection(io, server_->port());
    connection.send(c.request);
    const auto answer = connection.answer();
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->status, 413u) << c.name << ": " << answer->body;
    const auto json = answer->json();
    const auto* message = json.as_object().if_contains(c.message_field);
    ASSERT_NE(message, nullptr) << c.name << ": " << answer->body;
    EXPECT_EQ(message->as_string(), "The request is too large.") << c.name;
    EXPECT_EQ(allowed_origin(*answer), kOrigin) << c.name;
  }
}

// A client that asks before it sends (Expect: 100-continue) is told to send once its header is
// accepted, and a header refused is answered without that; a body whose length is told in
// conflicting ways (two lengths, or a length and chunks) gets 400, in the form of its routes.
TEST_F(RequestLimitsTest, AClientThatAsksFirstIsToldToSendAndConflictingLengthsGet400) {
  net::io_context io;
  const std::string body = R"({"email":"ruth@example.org","password":"wrong horse"})";
  RawConnection asking(io, server_->port());
  asking.send(header_framed(
      std::string("POST ") + kSignIn,
      "Content-Length: " + std::to_string(body.size()) + "\r\nExpect: 100-continue", ""));
  const auto go_on = asking.answer();
  ASSERT_TRUE(go_on.has_value());
  EXPECT_EQ(go_on->status, 100u);
  asking.send(body);
  const auto answered = asking.answer();
  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ(answered->status, 400u) << answered->body;
  EXPECT_EQ(text_of(answered->json(), "msg"), "Invalid login credentials");

  RawConnection refused(io, server_->port());
  refused.send(header_framed("POST " + std::string(kUpload),
                             "Content-Length: 10\r\nExpect: 100-continue", ""));
  const auto refusal = refused.answer();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->status, 401u) << "refused on its header, never told to send";

  struct Case {
    const char* name;
    std::string target;
    std::string framing;
    const char* message_field;
  };
  const std::vector<Case> cases = {
      {"two lengths", std::string("POST ") + kSignIn, "Content-Length: 2\r\nContent-Length: 3",
       "msg"},
      {"a length and chunks", std::string("POST ") + kSignIn,
       "Content-Length: 2\r\nTransfer-Encoding: chunked", "msg"},
      {"chunks and a length", "POST " + std::string(kUpload),
       "Transfer-Encoding: chunked\r\nContent-Length: 2", "message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(io, server_->port());
    connection.send(header_framed(c.target, c.framing, "") + "{}");
    const auto answer = connection.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 400u) << answer->body;
    EXPECT_EQ(text_of(answer->json(), c.message_field),
              "The request's length is given in conflicting ways.");
    EXPECT_EQ(allowed_origin(*answer), kOrigin);
  }
}

// Small shares, so a few held bodies fill them.
class BodyBudgetTest : public RequestLimitsTest {
 protected:
  void SetUp() override {
    auto startup = startup_of(test_settings(clock_));
    startup.body_budget.signed_in = 16 * 1024 * kSignedInByteCost;
    startup.body_budget.without_session = 16 * 1024;
    start(std::move(startup));
  }

  // 404 when its small body was let in, 503 when its share was full.
  unsigned stranger_probe() { return call(verb::post, "/auth/v1/no-such-route", "{}").status; }
  unsigned signed_in_probe(const std::string& access) {
    return call(verb::post, "/rest/v1/rpc/list_my_organisations", "{}", access).status;
  }
  std::size_t held(BodyBudget::Share share) const { return server_->body_budget().held(share); }

  // Three connections that each sent a header and 7 KiB of its body (too little to count as
  // arriving at a working pace), then hold. The share fits two: the third's bytes take the place
  // of the one quiet longest, which is closed, and the other two hold theirs.
  std::vector<std::unique_ptr<RawConnection>> three_holding(const std::string& header,
                                                            BodyBudget::Share share) {
    std::vector<std::unique_ptr<RawConnection>> held_open;
    for (int i = 0; i < 3; ++i) {
      held_open.push_back(std::make_unique<RawConnection>(io_, server_->port()));
      held_open.back()->send(header + std::string(7 * 1024, ' '));
    }
    const auto gone = [&] {
      return std::count_if(held_open.begin(), held_open.end(), [](auto& c) { return c->closed(); });
    };
    EXPECT_TRUE(eventually([&] { return gone() > 0; }));
    const std::size_t cost = share == BodyBudget::Share::signed_in ? kSignedInByteCost : 1;
    EXPECT_TRUE(eventually([&] { return held(share) == 14 * 1024 * cost; })) << held(share);
    held_open.erase(
        std::remove_if(held_open.begin(), held_open.end(), [](auto& c) { return c->closed(); }),
        held_open.end());
    for (auto& holding : held_open) EXPECT_FALSE(holding->answered());
    return held_open;
  }

  net::io_context io_;
};

TEST_F(BodyBudgetTest, HeldBodiesPastAShareMakeWayForNewcomersAndEachShareIsItsOwn) {
  const std::string access = text_of(sign_up("ruth@example.org"), "access_token");

  auto strangers = three_holding(header_of(std::string("POST ") + kSignIn, 64 * 1024),
                                 BodyBudget::Share::without_session);
  ASSERT_EQ(strangers.size(), 2u);
  // Strangers never crowd a session out.
  EXPECT_EQ(signed_in_probe(access), 200u);
  EXPECT_EQ(held(BodyBudget::Share::signed_in), 0u);
  // A body's place comes back when its connection goes.
  strangers.clear();
  EXPECT_TRUE(eventually([&] { return held(BodyBudget::Share::without_session) == 0; }));
  EXPECT_EQ(stranger_probe(), 404u);

  auto uploads = three_holding(header_of("POST " + std::string(kUpload), 64 * 1024, access),
                               BodyBudget::Share::signed_in);
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(stranger_probe(), 404u);
  EXPECT_EQ(held(BodyBudget::Share::without_session), 0u);
  uploads.clear();
  EXPECT_TRUE(eventually([&] { return held(BodyBudget::Share::signed_in) == 0; }));
  EXPECT_EQ(signed_in_probe(access), 200u);
}

// A chunked body that passes its limit midway is refused, and what was read of it goes with the
// answer: its place is free by the time the answer arrives, however long the refused client
// stays connected.
TEST_F(BodyBudgetTest, ABodyRefusedMidwayGivesItsPlaceBackWithItsAnswer) {
  std::vector<std::unique_ptr<RawConnection>> refused;
  for (int i = 0; i < 2; ++i) {
    refused.push_back(std::make_unique<RawConnection>(io_, server_->port()));
    // 6 KiB, then a chunk that would pass what a sign-in may send.
    refused.back()->send(chunked_header_of(std::string("POST ") + kSignIn) + chunk_of(6 * 1024) +
                         "ffff\r\n");
    const auto answer = refused.back()->answer();
    ASSERT_TRUE(answer.has_value()) << i;
    EXPECT_EQ(answer->status, 413u) << answer->body;
    EXPECT_EQ(held(BodyBudget::Share::without_session), 0u) << i;
  }
  EXPECT_EQ(stranger_probe(), 404u);
}

// A table of eight places whose idle connections would otherwise stay for minutes.
class FullTableTest : public RequestLimitsTest {
 protected:
  void SetUp() override {
    auto startup = startup_of(test_settings(clock_));
    startup.connection_limits.connections = 8;
    startup.connection_limits.reserve = 0;
    startup.connection_limits.waiting_per_address = 4;
    startup.connection_limits.first_byte_deadline = std::chrono::minutes(5);
    start(std::move(startup));
  }
};

TEST_F(FullTableTest, AFullConnectionTableStillServesANewClient) {
  net::io_context io;
  // Four silent connections, then four that sent half a sign-in: no complete request among them.
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 4; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(io, server_->port(), "127.0.0.2"));
  }
  for (int i = 0; i < 4; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(io, server_->port(), "127.0.0.3"));
    crowd.back()->send(header_of(std::string("POST ") + kSignIn, 1000) + "{");
  }

  // Each newcomer is served and stays open; a silent one of the crowd gives its place up each
  // time, oldest first, then one of those that sent a part (which one depends on when the
  // server read their bytes, not on when they connected).
  const auto closed_of_those_that_sent = [&] {
    return std::count_if(crowd.begin() + 4, crowd.end(), [](const auto& c) { return c->closed(); });
  };
  std::vector<std::unique_ptr<RawConnection>> newcomers;
  for (std::size_t n = 0; n < 5; ++n) {
    newcomers.push_back(
        std::make_unique<RawConnection>(io, server_->port(), "127.0.1." + std::to_string(n + 1)));
    newcomers.back()->send("GET /auth/v1/user HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                           std::string(kPublicKey) + "\r\n\r\n");
    const auto answer = newcomers.back()->answer();
    ASSERT_TRUE(answer.has_value()) << n;
    EXPECT_EQ(answer->status, 401u) << n;
    if (n < 4) {
      EXPECT_TRUE(eventually([&] { return crowd[n]->closed(); })) << n;
      EXPECT_EQ(closed_of_those_that_sent(), 0) << n;
    } else {
      EXPECT_TRUE(eventually([&] { return closed_of_those_that_sent() == 1; }));
    }
  }
  EXPECT_EQ(closed_of_those_that_sent(), 1);
  for (const auto& newcomer : newcomers) EXPECT_FALSE(newcomer->closed());
}

// Idle connections from forty addresses keep replacing each other in a full table while five
// honest 100 KB uploads each arrive over about a second: every upload is answered.
TEST_F(FullTableTest, AnUploadArrivingAtAWorkingPaceIsNeverCutForIdleNewcomers) {
  const std::string access = text_of(sign_up("ruth@example.org"), "access_token");
  std::atomic<bool> uploading{true};
  std::atomic<int> opened{0};
  std::thread churn([&] {
    net::io_context io;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3000 && uploading; ++i) {
      try {
        idle.push_back(std::make_unique<RawConnection>(io, server_->port(),
                                                       "127.0.2." + std::to_string(1 + i % 40)));
        ++opened;
      } catch (const std::exception&) {
        // refused: that address already waits with its share
      }
      if (idle.size() > 200) idle.erase(idle.begin(), idle.begin() + 100);
      std::this_thread::sleep_for(2ms);
    }
  });

  // Stopped however the uploads end.
  struct StopChurn {
    std::atomic<bool>& uploading;
    std::thread& churn;
    ~StopChurn() {
      uploading = false;
      churn.join();
    }
  } stop{uploading, churn};

  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    net::io_context io;
    RawConnection upload(io, server_->port());
    const std::string body = json_of_size(100'000);
    upload.send(header_of("POST " + std::string(kUpload), body.size(), access));
    const int opened_before = opened;
    bool sent = true;
    // A tenth every 100 ms, after two more newcomers came if they come within 300 ms more (the
    // sender never pauses long enough to count as quiet): the crowd replaces the whole table at
    // least twice while the body arrives.
    for (std::size_t at = 0; at < body.size() && sent; at += 10'000) {
      const int before = opened;
      std::this_thread::sleep_for(100ms);
      const auto until = std::chrono::steady_clock::now() + 300ms;
      while (opened < before + 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
      }
      sent = upload.try_send(body.substr(at, 10'000));
    }
    const auto answer = upload.answer();
    ASSERT_TRUE(answer.has_value()) << "the upload was cut";
    EXPECT_EQ(answer->status, 400u) << answer->body;  // read whole: its rows are no objects
    EXPECT_GE(opened - opened_before, 16) << "the whole table was replaced meanwhile";
  }
}

// The service in a child process, so its memory is its own.
class ForkedServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AccountsStartup startup;
    startup.settings = test_settings(clock_);
    startup.database_url = database_.service_url();
    startup.migration_url = database_.owner_url();
    startup.port = 0;
    forked_ = koravent::testing::fork_server([&](const koravent::testing::ServerChild& child) {
      auto server = AccountsServer::start(std::move(startup));
      const bool told = child.announce(server.ok() ? std::to_string(server.value()->port()) : "");
      if (!server.ok()) return 1;
      child.wait_for_end();
      server.value()->stop();
      return told ? 0 : 1;
    });
    ASSERT_FALSE(forked_.line.empty()) << "the service did not start";
    port_ = static_cast<unsigned short>(std::stoi(forked_.line));
  }
  void TearDown() override { koravent::testing::end_forked(forked_.pid, forked_.control); }

  long peak_kb() const { return koravent::testing::status_kb(forked_.pid, "VmHWM"); }

  // An access token of a fresh account in the forked service; "" (with the failure told) when
  // the sign-up did not succeed.
  std::string signed_up_access() {
    const auto signed_up =
        send(port_, verb::post, "/auth/v1/signup",
             sign_up_body("ruth@example.org", "correct horse"), {{"apikey", kPublicKey}});
    EXPECT_EQ(signed_up.status, 200u) << signed_up.body;
    return signed_up.status == 200u ? text_of(signed_up.json(), "access_token") : "";
  }

  ManualClock clock_;
  TestDatabase database_;
  koravent::testing::ForkedServer forked_;
  unsigned short port_ = 0;
};

// Sends a whole request while reading, so the answer is taken as soon as it comes.
struct Sender {
  Sender(net::io_context& io, std::string header) : stream(io), header(std::move(header)) {}

  void start(unsigned short port, const std::string& body) {
    stream.expires_after(30s);
    stream.socket().connect({net::ip::make_address("127.0.0.1"), port});
    const std::array<net::const_buffer, 2> request{net::buffer(header), net::buffer(body)};
    net::async_write(stream, request, [](beast::error_code, std::size_t) {});
    http::async_read(stream, buffer, response, [this](beast::error_code error, std::size_t) {
      answered = !error;
      beast::error_code ignored;
      stream.socket().close(ignored);  // the rest of the body goes nowhere
    });
  }

  beast::tcp_stream stream;
  std::string header;
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  bool answered = false;
};

TEST_F(ForkedServiceTest, SixteenMiBBodiesWithoutASessionAreRefusedBeforeTheyAreRead) {
  // Settled first: its threads and pools are up before the peak is noted.
  ASSERT_EQ(send(port_, verb::get, "/auth/v1/user", "", {{"apikey", kPublicKey}}).status, 401u);
  const long before = peak_kb();
  ASSERT_GT(before, 0);

  const std::string body = json_of_size(16 * kMiB);
  net::io_context io;
  std::vector<std::unique_ptr<Sender>> strangers;
  for (int i = 0; i < 4; ++i) {
    strangers.push_back(
        std::make_unique<Sender>(io, header_of("POST " + std::string(kUpload), body.size())));
  }
  strangers.push_back(std::make_unique<Sender>(io, header_of("POST /auth/v1/signup", body.size())));
  for (auto& stranger : strangers) stranger->start(port_, body);
  io.run();

  for (std::size_t i = 0; i < strangers.size(); ++i) {
    ASSERT_TRUE(strangers[i]->answered) << i;
    EXPECT_EQ(strangers[i]->response.result_int(), i < 4 ? 401u : 413u) << i;
  }
  // Five 16 MiB bodies read would have cost 80 MiB at least.
  EXPECT_LT(peak_kb() - before, 8 * 1024) << "kB";
}

// A signed-in body of unknown length, read whole, costs about the place it took in the budget:
// a text grown step by step would have reached about twice that.
TEST_F(ForkedServiceTest, AChunkedBodyReadWholeCostsItsPlaceAndNoMore) {
  const std::string access = signed_up_access();
  ASSERT_FALSE(access.empty());
  const long before = peak_kb();
  ASSERT_GT(before, 0);

  // Nearly 16 MiB of white space: read whole, then refused as no JSON without building any.
  std::string body;
  for (std::size_t sent = 0; sent + 64 * 1024 < 16 * kMiB; sent += 64 * 1024) {
    body += chunk_of(64 * 1024);
  }
  body += "0\r\n\r\n";
  net::io_context io;
  Sender uploader(io, chunked_header_of("POST " + std::string(kUpload), access));
  uploader.start(port_, body);
  io.run();
  ASSERT_TRUE(uploader.answered);
  EXPECT_EQ(uploader.response.result_int(), 400u) << uploader.response.body();
  EXPECT_LT(peak_kb() - before, 20 * 1024) << "kB";
}

// An upload of tiny values (a programme whose items are 0,0,0…) is read as it streams by and
// given to the database as its text: it costs about twice its size (the text and the driver's
// copy), where a tree of its values cost some twenty-seven times.
TEST_F(ForkedServiceTest, AnUploadOfTinyValuesCostsAtMostThreeTimesItsSize) {
  const std::string access = signed_up_access();
  ASSERT_FALSE(access.empty());
  const auto ensured = send(port_, verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}",
                            {{"apikey", kPublicKey}, {"authorization", "Bearer " + access}});
  const std::string workspace = text_of(ensured.json().as_array().at(0), "organisation_id");
  const auto upload = [&](std::size_t size) {
    const std::string head =
        R"([{"organisation_id":")" + workspace +
        R"(","client_id":"prg-tiny","name":"Tiny","status":"draft","items":[0)";
    const std::string tail = R"(],"client_created_at":1,"client_updated_at":1}])";
    std::string body = head;
    body.reserve(size);
    while (body.size() + 2 + tail.size() <= size) body += ",0";
    return send(port_, verb::post, kUpload, body + tail,
                {{"apikey", kPublicKey},
                 {"authorization", "Bearer " + access},
                 {"prefer", "resolution=merge-duplicates,return=minimal"}});
  };
  ASSERT_EQ(upload(4096).status, 201u);  // settled: its pools and statements are in place
  const long before = peak_kb();
  ASSERT_GT(before, 0);
  constexpr std::size_t kSize = 8 * kMiB;
  const auto answer = upload(kSize);
  EXPECT_EQ(answer.status, 201u) << answer.body;
  EXPECT_LT(peak_kb() - before, static_cast<long>(3 * kSize / 1024)) << "kB";
}

}  // namespace
}  // namespace koravent::accounts::testing
