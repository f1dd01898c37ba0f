// Sign-out on the service: the session ends at once for REST, the user call and refresh.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;

// The token is pasted in without JSON escaping, so it must hold no quote or backslash. An empty
// token gives {"refresh_token":""}, which is well-formed JSON.
std::string refresh_body(const std::string& token) {
  return R"({"refresh_token":")" + token + R"("})";
}

// The helpers speak to the service as a client would, except ended_sessions, which reads the table
// itself. A test can so check both what a client is told and what was stored.
class SignOutTest : public AccountsServiceTest {
 protected:
  // The password must be the one sign_up gives the account. A refused sign-in marks the test as
  // failed but does not stop it, so an empty object is returned in place of parsing an unexpected
  // body.
  boost::json::object sign_in(const std::string& email) {
    auto answer = call(verb::post, "/auth/v1/token?grant_type=password",
                       R"({"email":")" + email + R"(","password":"correct horse"})");
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return answer.status == 200 ? answer.json().as_object() : boost::json::object();
  }

  Answer refresh(const std::string& token) {
    return call(verb::post, "/auth/v1/token?grant_type=refresh_token", refresh_body(token));
  }

  // The statuses of the calls an access token opens: the user call, a procedure and a table.
  std::vector<unsigned> access_statuses(const std::string& access_token) {
    // A braced list is evaluated from left to right, so the statuses stand in the order of the
    // calls: {200, 200, 403} would mean that only the table refused.
    return {call(verb::get, "/auth/v1/user", "", access_token).status,
            call(verb::post, "/rest/v1/rpc/list_my_organisations", "{}", access_token).status,
            call(verb::get, "/rest/v1/organisation_members?select=role", "", access_token).status};
  }

  // Counts over all accounts and comes back as text, so compare it with "1", not 1.
  std::string ended_sessions() {
    return owner_value(database_,
                       "select count(*) from auth.sessions where revoked_at is not null");
  }
};

TEST_F(SignOutTest, SignOutEndsThatSessionAtOnceAndNoOther) {
  auto session = sign_up("ruth@example.org");
  // Opened before the sign-out, so that there is a second live session of the same account that a
  // too broad sign-out would end.
  auto other_device = sign_in("ruth@example.org");
  const std::string access = text_of(session, "access_token");
  ASSERT_EQ(call(verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", access).status, 200u);
  // Without this baseline, the refusals after the sign-out could come from a token that never
  // worked.
  EXPECT_EQ(access_statuses(access), (std::vector<unsigned>{200, 200, 200}));

  // The body is empty: the access token alone names the session to end.
  auto signed_out = call(verb::post, "/auth/v1/logout", "", access);
  EXPECT_EQ(signed_out.status, 204u) << signed_out.body;
  EXPECT_TRUE(signed_out.body.empty());

  // Refused at once, an hour before the token expires.
  EXPECT_EQ(access_statuses(access), (std::vector<unsigned>{403, 403, 403}));
  // Refresh does not use the access token, so the refusals above do not yet show that the session
  // cannot be renewed.
  auto rotated = refresh(text_of(session, "refresh_token"));
  EXPECT_EQ(rotated.status, 400u) << rotated.body;
  EXPECT_EQ(text_of(rotated.json(), "msg"), "Invalid Refresh Token: Session Revoked");

  // The other device's session goes on.
  EXPECT_EQ(access_statuses(text_of(other_device, "access_token")),
            (std::vector<unsigned>{200, 200, 200}));
  EXPECT_EQ(refresh(text_of(other_device, "refresh_token")).status, 200u);

  // A second sign-out of the ended session changes nothing and is no error.
  const std::string ended_at = owner_value(
      database_, "select revoked_at::text from auth.sessions where revoked_at is not null");
  // Moves the time on, so that a second sign-out that wrote revoked_at again would leave a value
  // other than ended_at.
  clock_.advance(std::chrono::seconds(5));
  EXPECT_EQ(call(verb::post, "/auth/v1/logout", "", access).status, 204u);
  EXPECT_EQ(owner_value(database_,
                        "select revoked_at::text from auth.sessions where revoked_at is not null"),
            ended_at);
}

TEST_F(SignOutTest, AnExpiredAccessTokenSignsOutWithTheRefreshToken) {
  auto session = sign_up("ruth@example.org");
  // A window refreshed meanwhile: the older token of the family still names the session.
  auto rotated = refresh(text_of(session, "refresh_token"));
  ASSERT_EQ(rotated.status, 200u) << rotated.body;
  // Kept to show at the end that signing out with the older token also stops the newest one.
  const std::string latest = text_of(rotated.json(), "refresh_token");
  clock_.advance(std::chrono::seconds(3601));
  const std::string expired = text_of(rotated.json(), "access_token");
  // Proves that the access token has really expired. If it still worked, the sign-out below could
  // succeed through it and the refresh token would go untested.
  ASSERT_EQ(call(verb::get, "/auth/v1/user", "", expired).status, 401u);

  // Sends the expired access token together with the first refresh token, the one already
  // exchanged, not with the latest.
  auto signed_out =
      call(verb::post, "/auth/v1/logout", refresh_body(text_of(session, "refresh_token")), expired);
  EXPECT_EQ(signed_out.status, 204u) << signed_out.body;
  // One, not two: the refresh carried the same session on and did not open another.
  EXPECT_EQ(ended_sessions(), "1");
  EXPECT_EQ(refresh(latest).status, 400u);
}

TEST_F(SignOutTest, ASignOutThatNamesNoSessionIsRefusedAndEndsNothing) {
  // A live session has to exist, or the count of zero at the end would prove nothing.
  auto session = sign_up("ruth@example.org");
  const std::string access = text_of(session, "access_token");
  // The first three cases are well formed but lead to no session, which gives 401. The last three
  // have a body that cannot be read as a refresh token, which gives 400.
  struct Case {
    const char* name;
    std::string body;
    std::string access_token;
    unsigned status;
  } cases[] = {
      {"nothing", "", "", 401},
      {"a token that is not ours", "", "not.a.token", 401},
      {"an unknown refresh token", refresh_body("unknown-token"), "", 401},
      {"a body that is not JSON", "{refresh_token", "", 400},
      {"a refresh token that is not a text", R"({"refresh_token":42})", "", 400},
      {"an empty refresh token", refresh_body(""), "", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = call(verb::post, "/auth/v1/logout", c.body, c.access_token);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    // Each refusal must also be JSON with a message, whichever of the two statuses it has.
    EXPECT_FALSE(text_of(answer.json(), "msg").empty());
  }
  EXPECT_EQ(ended_sessions(), "0");
  // The count shows that no row was ended; this shows that the token still opens the account.
  EXPECT_EQ(call(verb::get, "/auth/v1/user", "", access).status, 200u);
  EXPECT_EQ(call(verb::get, "/auth/v1/logout", "", access).status, 404u) << "POST only";
}

}  // namespace
}  // namespace koravent::accounts::testing
