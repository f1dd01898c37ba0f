// What strangers and single accounts can no longer do to everyone else: hold the body budget
// with bodies they only declare, fill the signed-in share from one account, or have an upload
// that is arriving cut for their idle connections. Each attack runs while an honest caller is
// served; the outcomes are asserted, never the time they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/json/serialize.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/admission/body_budget.h"
#include "services/accounts/raw_connection.h"
#include "support/eventually.h"

namespace koravent::accounts::testing {
namespace {

namespace net = boost::asio;
namespace json = boost::json;
using boost::beast::http::verb;
using koravent::testing::eventually;
using namespace std::chrono_literals;

using Crowd = std::vector<std::unique_ptr<RawConnection>>;

// `per_address` connections from each of `addresses` loopback addresses (127.0.<net>.1 on),
// each of which sent `bytes` and holds.
Crowd crowd_sending(net::io_context& io, unsigned short port, int addresses, int per_address,
                    const std::string& bytes, int net = 0) {
  Crowd crowd;
  for (int a = 0; a < addresses; ++a) {
    const std::string source = "127.0." + std::to_string(net) + "." + std::to_string(a + 2);
    for (int i = 0; i < per_address; ++i) {
      crowd.push_back(std::make_unique<RawConnection>(io, port, source));
      crowd.back()->send(bytes);
    }
  }
  return crowd;
}

class FairAdmissionTest : public AccountsServiceTest {
 protected:
  Answer sign_in(const std::string& email, const std::string& password) {
    return call(verb::post, kSignIn,
                json::serialize(json::object{{"email", email}, {"password", password}}));
  }
};

// Eight addresses at 32 connections each declare a 64 KiB sign-in body and send none of it:
// declared bytes are no bytes, so every caller without a session is served as before.
TEST_F(FairAdmissionTest, BodiesOnlyDeclaredHoldNoPlaceAndSignInStaysOpen) {
  sign_up("ruth@example.org", "correct horse");
  const std::string refresh =
      text_of(sign_up("anna@example.org", "correct horse"), "refresh_token");
  net::io_context io;
  const auto crowd = crowd_sending(io, server_->port(), 8, 32,
                                   header_of(std::string("POST ") + kSignIn, 64 * 1024));

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(sign_in("ruth@example.org", "correct horse").status, 200u);
    const auto signed_up =
        call(verb::post, "/auth/v1/signup",
             sign_up_body("new" + std::to_string(round) + "@example.org", "correct horse"));
    EXPECT_EQ(signed_up.status, 200u) << signed_up.body;
    // The test's clock stands still: the same token is within its reuse grace every time.
    const auto refreshed = call(verb::post, "/auth/v1/token?grant_type=refresh_token",
                                R"({"refresh_token":")" + refresh + "\"}");
    EXPECT_EQ(refreshed.status, 200u) << refreshed.body;
    EXPECT_EQ(call(verb::post, "/auth/v1/recover",
                   R"({"email":"someone)" + std::to_string(round) + R"(@example.org"})")
                  .status,
              200u);
    const auto page = send(server_->port(), verb::post, "/account/confirm", "token=unknown",
                           {{"content-type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(page.status, 400u) << "the link's page answers, it is not busy";
    std::this_thread::sleep_for(50ms);  // the crowd's headers are all read meanwhile
  }
}

// One account's three connections declare 16 MiB uploads and hold; another user's small
// signed-in call is answered. A token whose session has ended is refused on its header.
TEST_F(FairAdmissionTest, OneAccountsDeclaredUploadsLeaveOtherUsersTheirCalls) {
  const std::string holder = text_of(sign_up("holder@example.org"), "access_token");
  const std::string other = text_of(sign_up("other@example.org"), "access_token");
  const std::string ended = text_of(sign_up("ended@example.org"), "access_token");
  ASSERT_EQ(call(verb::post, "/auth/v1/logout", "", ended).status, 204u);

  net::io_context io;
  Crowd uploads;
  for (int i = 0; i < 3; ++i) {
    uploads.push_back(std::make_unique<RawConnection>(io, server_->port()));
    uploads.back()->send(header_of("POST " + std::string(kUpload), 16 * kMiB, holder) + "[");
  }
  // Over a second or so, while the holder's sessions are checked and its bodies admitted.
  for (int round = 0; round < 20; ++round) {
    const auto listed = call(verb::post, "/rest/v1/rpc/list_my_organisations", "{}", other);
    EXPECT_EQ(listed.status, 200u) << round << ": " << listed.body;
    std::this_thread::sleep_for(50ms);
  }

  RawConnection signed_out(io, server_->port());
  signed_out.send(header_of("POST /rest/v1/rpc/list_my_organisations", 1024, ended));
  const auto refused = signed_out.answer();
  ASSERT_TRUE(refused.has_value()) << "answered on its header, before any byte of its body";
  EXPECT_EQ(refused->status, 403u) << refused->body;
}

// Small shares, so that the parts one client and one account may hold are a few bodies.
class BodyPartsTest : public FairAdmissionTest {
 protected:
  void SetUp() override {
    auto startup = startup_of(test_settings(clock_));
    startup.body_budget.signed_in = 1024 * 1024;
    startup.body_budget.signed_in_per_account = 3 * 64 * 1024 * kSignedInByteCost;
    startup.body_budget.without_session = 256 * 1024;
    startup.body_budget.without_session_per_client = 96 * 1024;
    start(std::move(startup));
  }
};

// Bodies sent and held: one account holds at most its part of the signed-in share, one client
// its part of the share of callers without a session; past it their own next body is refused,
// and everyone else is served.
TEST_F(BodyPartsTest, OneClientOrAccountHoldsOnlyItsPartOfAShare) {
  const std::string holder = text_of(sign_up("holder@example.org"), "access_token");
  const std::string other = text_of(sign_up("other@example.org"), "access_token");
  net::io_context io;

  // Of connections that each sent a body's first 60 KiB, how many were refused (503), once the
  // first refusal came; the others hold.
  const auto refused_of = [](Crowd& crowd) {
    EXPECT_TRUE(eventually([&] {
      return std::any_of(crowd.begin(), crowd.end(), [](auto& c) { return c->answered(); });
    }));
    std::size_t refused = 0;
    for (auto& connection : crowd) {
      if (!connection->answered()) continue;
      const auto answer = connection->answer();
      EXPECT_TRUE(answer.has_value());
      if (answer) {
        EXPECT_EQ(answer->status, 503u) << answer->body;
        const auto json = answer->json();
        const auto* message = json.as_object().contains("msg")
                                  ? json.as_object().if_contains("msg")
                                  : json.as_object().if_contains("message");
        EXPECT_NE(message, nullptr) << answer->body;
        if (message != nullptr) {
          EXPECT_EQ(message->as_string(), "The account service is busy. Try again in a moment.");
        }
      }
      ++refused;
    }
    return refused;
  };

  // Three of 60 KiB fit the account's part (three of 64 KiB); the fourth is past it.
  Crowd uploads;
  for (int i = 0; i < 4; ++i) {
    uploads.push_back(std::make_unique<RawConnection>(io, server_->port()));
    uploads.back()->send(header_of("POST " + std::string(kUpload), 100 * 1024, holder) +
                         std::string(60 * 1024, ' '));
  }
  // Which bodies are refused depends on how their parts interleave (two may meet the full part
  // at once); the account never holds more than its part, and the holders keep theirs.
  const auto signed_in_held = [&] {
    return server_->body_budget().held(BodyBudget::Share::signed_in);
  };
  const auto refused_uploads = refused_of(uploads);
  EXPECT_GE(refused_uploads, 1u);
  EXPECT_LE(refused_uploads, 2u);
  EXPECT_LE(signed_in_held(), 3 * 64 * 1024 * kSignedInByteCost);
  EXPECT_TRUE(eventually([&] {
    return signed_in_held() == (4 - refused_uploads) * 60 * 1024 * kSignedInByteCost;
  })) << signed_in_held();
  EXPECT_EQ(call(verb::post, "/rest/v1/rpc/list_my_organisations", "{}", other).status, 200u);

  // One client's sign-in bodies: its part is 96 KiB, so one of two of 60 KiB is refused.
  Crowd bodies = crowd_sending(
      io, server_->port(), 1, 2,
      header_of(std::string("POST ") + kSignIn, 64 * 1024) + std::string(60 * 1024, ' '), 3);
  EXPECT_GE(refused_of(bodies), 1u);
  EXPECT_LE(server_->body_budget().held(BodyBudget::Share::without_session), 96u * 1024);
  EXPECT_EQ(sign_in("other@example.org", "correct horse").status, 200u);
}

}  // namespace
}  // namespace koravent::accounts::testing
