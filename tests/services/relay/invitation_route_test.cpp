// Team invitations sent through the relay: the body and token checked here, the rest decided by
// the account service's database.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <optional>

#include "services/relay/invitation_route.h"
#include "services/relay/relay_accounts_fixture.h"

namespace koravent::relay::testing {
namespace {

namespace http = boost::beast::http;
namespace json = boost::json;
using accounts::testing::text_of;

// Calls the route's handler directly, without a relay server; only the handler's own calls to the
// account service go over a socket.
class InvitationRouteTest : public RelayAccountsTest {
 protected:
  // Builds a fresh handler, hands it one request and runs the io_context until the answer has
  // arrived. An empty url means the account service running in this fixture.
  server::HttpResponse send(http::verb method, const std::string& token, std::string body,
                            const std::string& url = "") {
    RelayOptions options;
    options.secret = accounts::testing::kSecret;
    // The running service's address is asked for only when no url was given, because after
    // stop_accounts there is no server left to ask.
    const auto handler = make_invitation_handler(client(url.empty() ? accounts_url() : url),
                                                 options, clock_.clock());
    server::HttpRequest request{method, "/v1/team/invitations", 11};
    request.set(http::field::origin, "koravent://localhost");
    // An empty token leaves the header out altogether, which is how the missing-token case is
    // made.
    if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
    request.set(http::field::content_type, "application/json");
    request.body() = std::move(body);
    request.prepare_payload();
    std::optional<server::HttpResponse> answer;
    // The callback writes to a local variable, so the exchange has to finish in run_calls before
    // this function returns.
    handler(std::move(request), [&](server::HttpResponse response) { answer = response; });
    run_calls();
    EXPECT_TRUE(answer) << "no answer";
    // With no answer the failure is already recorded, and an empty response lets the caller go on.
    return answer.value_or(server::HttpResponse{});
  }

  server::HttpResponse invite(const std::string& who, const std::string& email,
                              const std::string& role) {
    return send(http::verb::post, tokens_[who],
                json::serialize(json::object{
                    {"organisationId", workspace_}, {"email", email}, {"role", role}}));
  }

  // Throws unless the body is a JSON object with a text message, so using it on a refusal also
  // checks the shape of the error.
  static std::string message_of(const server::HttpResponse& response) {
    return text_of(json::parse(response.body()), "message");
  }
};

TEST_F(InvitationRouteTest, TheOwnersInvitationIsPending) {
  // The spaces and capitals are there on purpose: the address must come back trimmed and in lower
  // case.
  const auto answer = invite("owner", "  New.Planner@Example.org ", "planner");
  ASSERT_EQ(answer.result_int(), 201u) << answer.body();
  EXPECT_EQ(answer[http::field::access_control_allow_origin], "koravent://localhost");
  const auto created = json::parse(answer.body());
  EXPECT_EQ(text_of(created, "email"), "new.planner@example.org");
  EXPECT_EQ(text_of(created, "role"), "planner");

  // Reads the team back from the account service, so the invitation is shown to be stored and not
  // merely echoed by the relay.
  const auto team = rpc("owner", "list_organisation_team", {{"target_organisation", workspace_}});
  ASSERT_EQ(team.status, 200u) << team.body;
  const auto entries = team.json();
  const auto& list = entries.as_array();
  // The list holds the team's other entries too, so the invited address has to be searched for.
  const auto pending = std::find_if(list.begin(), list.end(), [](const json::value& entry) {
    return text_of(entry, "email") == "new.planner@example.org";
  });
  ASSERT_NE(pending, list.end());
  EXPECT_EQ(text_of(*pending, "status"), "pending");
  EXPECT_EQ(text_of(*pending, "role"), "planner");
  // The relay answers with invitationId where the account service says invitation_id; both must
  // name the same invitation.
  EXPECT_EQ(text_of(*pending, "invitation_id"), text_of(created, "invitationId"));
}

TEST_F(InvitationRouteTest, Refusals) {
  // Keeps the owner's real token except for its last two characters, so a 401 shows that the token
  // is checked to its end.
  const std::string forged = tokens_["owner"].substr(0, tokens_["owner"].size() - 2) + "xx";
  // An empty organisation stands for the team's own workspace; the workspace case passes "x" to
  // get an id that is not valid.
  const auto body = [&](const std::string& email, const std::string& role,
                        const std::string& organisation = "") {
    return json::serialize(
        json::object{{"organisationId", organisation.empty() ? workspace_ : organisation},
                     {"email", email},
                     {"role", role}});
  };
  const struct {
    const char* name;
    std::string token;
    std::string body;
    unsigned status;
    // A null message means that the wording is left open; the answer must still carry some
    // sentence.
    const char* message;  // the sentence when it matters
  } cases[] = {
      {"admin grants admin", tokens_["admin"], body("new@example.org", "admin"), 403,
       "Only the workspace owner can grant administrator access."},
      {"viewer invites", tokens_["viewer"], body("new@example.org", "viewer"), 403,
       "Only workspace owners and administrators can manage the team."},
      {"already a member", tokens_["owner"], body("planner@example.org", "viewer"), 409,
       "This person is already a member of this workspace."},
      {"owner role", tokens_["owner"], body("new@example.org", "owner"), 400, nullptr},
      {"unknown role", tokens_["owner"], body("new@example.org", "boss"), 400, nullptr},
      {"no at sign", tokens_["owner"], body("new.example.org", "viewer"), 400,
       "Enter a valid email address."},
      {"no dot", tokens_["owner"], body("new@example", "viewer"), 400, nullptr},
      {"white space", tokens_["owner"], body("new one@example.org", "viewer"), 400, nullptr},
      {"over 254", tokens_["owner"], body(std::string(243, 'a') + "@example.org", "viewer"), 400,
       nullptr},
      {"workspace x", tokens_["owner"], body("new@example.org", "viewer", "x"), 400, nullptr},
      {"no workspace", tokens_["owner"], R"({"email":"new@example.org","role":"viewer"})", 400,
       nullptr},
      {"not JSON", tokens_["owner"], "email=new@example.org", 400, nullptr},
      {"over 4 KiB", tokens_["owner"],
       R"({"pad":")" + std::string(4096, 'a') + R"(","email":"new@example.org"})", 400, nullptr},
      {"no token", "", body("new@example.org", "viewer"), 401, nullptr},
      {"forged token", forged, body("new@example.org", "viewer"), 401, nullptr},
  };
  // The trace adds the case's name to any failure inside the loop, including those reported from
  // send.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = send(http::verb::post, c.token, c.body);
    EXPECT_EQ(answer.result_int(), c.status) << answer.body();
    EXPECT_FALSE(message_of(answer).empty());
    if (c.message != nullptr) EXPECT_EQ(message_of(answer), c.message);
  }
  // 254 characters is still an address.
  EXPECT_EQ(invite("owner", std::string(242, 'a') + "@example.org", "viewer").result_int(), 201u);
  // Refused requests must leave no row behind. The invitation accepted just above starts with "a",
  // so it does not disturb this count.
  EXPECT_EQ(accounts::testing::owner_value(
                database_,
                "select count(*) from app.organisation_invitations where email like "
                "'new%'"),
            "0");
}

// A browser sends the preflight without a token, so the handler has to answer it before any
// sign-in check.
TEST_F(InvitationRouteTest, PreflightAndOtherMethods) {
  server::HttpRequest preflight{http::verb::options, "/v1/team/invitations", 11};
  preflight.set(http::field::origin, "koravent://localhost");
  preflight.set(http::field::access_control_request_method, "POST");
  preflight.set(http::field::access_control_request_headers, "authorization, content-type");
  std::optional<server::HttpResponse> answer;
  RelayOptions options;
  // The io_context is not run here, so the answer must come before the handler returns, without
  // asking the account service.
  make_invitation_handler(client(accounts_url()), options, clock_.clock())(
      preflight, [&](server::HttpResponse response) { answer = response; });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->result_int(), 204u);
  EXPECT_EQ((*answer)[http::field::access_control_allow_origin], "koravent://localhost");
  EXPECT_NE((*answer)[http::field::access_control_allow_headers].find("authorization"),
            std::string::npos);

  // The token is a valid one, so only the method can be the cause of the 405.
  const auto got = send(http::verb::get, tokens_["owner"], "");
  EXPECT_EQ(got.result_int(), 405u);
  EXPECT_FALSE(message_of(got).empty());
}

// The token is genuine and the body well formed, so the service's absence is all that can go
// wrong: the caller gets a 503 with a sentence to show.
TEST_F(InvitationRouteTest, AnUnreachableServiceIs503) {
  const auto token = tokens_["owner"];
  // The address is read before the server goes away and has to be passed to send, which could not
  // ask for it any more.
  const std::string down_url = stop_accounts();
  const auto answer =
      send(http::verb::post, token,
           json::serialize(json::object{
               {"organisationId", workspace_}, {"email", "new@example.org"}, {"role", "viewer"}}),
           down_url);
  EXPECT_EQ(answer.result_int(), 503u);
  EXPECT_FALSE(message_of(answer).empty());
}

}  // namespace
}  // namespace koravent::relay::testing
