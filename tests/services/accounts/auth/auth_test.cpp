// Sign-up, sign-in, refresh, current user and recovery over HTTP.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"
#include "services/service_common/base64url.h"
#include "services/service_common/jwt.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

// A JSON member without the braces around it: a body puts a comma before it and closes the object
// after it, as in {"email":...,"password":...,kConsent}. The consent time is the second
// 1,900,000,000 of the Unix epoch, which is also where the test clock stands at the start.
constexpr const char* kConsent =
    R"("data":{"terms_version":"pilot-2026-09-22","privacy_version":"pilot-2026-09-22","consented_at":"2030-03-17T17:46:40Z"})";

// Both texts go in unescaped, so a quote or backslash in either would break the JSON.
std::string sign_in_body(const std::string& email, const std::string& password) {
  return R"({"email":")" + email + R"(","password":")" + password + R"("})";
}

std::string refresh_body(const std::string& token) {
  return R"({"refresh_token":")" + token + R"("})";
}

// Adds nothing to the fixture: a test that needs other settings changes a copy of the test
// settings and calls start again before its first request.
class AuthTest : public AccountsServiceTest {};

TEST_F(AuthTest, SignUpRefusesWhatItCannotAccept) {
  sign_up("taken@example.org");
  // Each body breaks one rule and keeps the others, so a refusal can be put down to the rule in
  // its name. The first differs from the registered address only in its capitals, which must not
  // make it a new one; 7 and 1,025 bytes are passwords that are too short and too long.
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"same e-mail",
       R"({"email":"Taken@Example.org","password":"long enough",)" + std::string(kConsent) + "}"},
      {"7-byte password",
       R"({"email":"new@example.org","password":"1234567",)" + std::string(kConsent) + "}"},
      {"1,025-byte password", R"({"email":"new@example.org","password":")" +
                                  std::string(1025, 'p') + "\"," + kConsent + "}"},
      {"no consent", R"({"email":"new@example.org","password":"long enough","data":{}})"},
      {"not an e-mail",
       R"({"email":"new-at-example","password":"long enough",)" + std::string(kConsent) + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = call(verb::post, "/auth/v1/signup", c.body);
    EXPECT_EQ(answer.status, 422u) << answer.body;
    // Only the presence of a message is required, so its wording can change without breaking this
    // test.
    EXPECT_FALSE(text_of(answer.json(), "msg").empty());
  }
}

TEST_F(AuthTest, SignInIssuesAnAccessTokenWithTheClaims) {
  sign_up("ruth@example.org");
  auto answer = call(verb::post, "/auth/v1/token?grant_type=password",
                     sign_in_body("ruth@example.org", "correct horse"));
  ASSERT_EQ(answer.status, 200u) << answer.body;
  auto body = answer.json().as_object();
  EXPECT_EQ(body.at("expires_in").as_int64(), 3600);
  EXPECT_EQ(text_of(body.at("user"), "email"), "ruth@example.org");
  EXPECT_EQ(text_of(body.at("user").at("user_metadata"), "organisation_name"), "Grace Church");

  // The token is checked as a receiver would do it, with key, issuer and audience, and at the test
  // clock's time, because that clock also stamped it.
  auto claims = services::verify_token(text_of(body, "access_token"), kSecret,
                                       {"koravent-accounts", "authenticated"}, clock_.now());
  ASSERT_TRUE(claims.ok());
  const auto& c = claims.value();
  EXPECT_EQ(c.at("sub"), body.at("user").at("id"));
  EXPECT_EQ(c.at("email"), "ruth@example.org");
  EXPECT_EQ(c.at("role"), "authenticated");
  EXPECT_TRUE(c.at("session_id").is_string());
  EXPECT_EQ(c.at("exp").as_int64(), c.at("iat").as_int64() + 3600);
  // Nothing has moved the clock yet, so the issue time is exactly its start, and the expiry
  // checked above comes to 1,900,003,600.
  EXPECT_EQ(c.at("iat").as_int64(), 1'900'000'000);
}

TEST_F(AuthTest, WrongPasswordAndUnknownEmailGetTheSameAnswer) {
  sign_up("ruth@example.org");
  auto wrong = call(verb::post, "/auth/v1/token?grant_type=password",
                    sign_in_body("ruth@example.org", "wrong horse"));
  auto unknown = call(verb::post, "/auth/v1/token?grant_type=password",
                      sign_in_body("nobody@example.org", "correct horse"));
  EXPECT_EQ(wrong.status, 400u);
  EXPECT_EQ(unknown.status, 400u);
  // The whole bodies are compared, not just the message: any difference would tell a caller which
  // addresses have an account.
  EXPECT_EQ(wrong.body, unknown.body);
  EXPECT_EQ(text_of(wrong.json(), "msg"), "Invalid login credentials");
}

TEST_F(AuthTest, TheEleventhFailureWithinFiveMinutesIsThrottledEvenWithTheRightPassword) {
  sign_up("ruth@example.org");
  // Ten wrong passwords at 0, 20, ... 180 seconds. Each still gets the ordinary 400, and the loop
  // leaves the clock at 200 seconds, with all ten inside the five-minute window.
  for (int i = 0; i < 10; ++i) {
    auto failed = call(verb::post, "/auth/v1/token?grant_type=password",
                       sign_in_body("ruth@example.org", "wrong horse"));
    ASSERT_EQ(failed.status, 400u) << i;
    clock_.advance(std::chrono::seconds(20));
  }
  auto right = call(verb::post, "/auth/v1/token?grant_type=password",
                    sign_in_body("ruth@example.org", "correct horse"));
  EXPECT_EQ(right.status, 429u) << right.body;
  // Five minutes after the first failures the window has room again.
  clock_.advance(std::chrono::seconds(300));
  // The clock now stands at 500 seconds, so even the last failure, at 180, is 320 seconds old and
  // no longer counts.
  right = call(verb::post, "/auth/v1/token?grant_type=password",
               sign_in_body("ruth@example.org", "correct horse"));
  EXPECT_EQ(right.status, 200u) << right.body;
}

TEST_F(AuthTest, ARotatedRefreshTokenWorksAgainOnlyWithinTheGrace) {
  auto session = sign_up("ruth@example.org");
  // Kept for the whole test: this one token is presented three times, at 0, 10 and 11 seconds
  // after its first use.
  const std::string first = text_of(session, "refresh_token");

  auto rotated = call(verb::post, "/auth/v1/token?grant_type=refresh_token", refresh_body(first));
  ASSERT_EQ(rotated.status, 200u) << rotated.body;
  EXPECT_NE(text_of(rotated.json(), "refresh_token"), first);

  // Exactly ten seconds after the rotation, the last moment of the grace: the limit itself still
  // counts as within it.
  clock_.advance(std::chrono::seconds(10));
  auto again = call(verb::post, "/auth/v1/token?grant_type=refresh_token", refresh_body(first));
  EXPECT_EQ(again.status, 200u) << "within 10 s (two windows at once): " << again.body;

  // Eleven seconds after the first use. The reuse at ten seconds did not start a new grace, so
  // this is taken as a replay and refused.
  clock_.advance(std::chrono::seconds(1));
  auto reused = call(verb::post, "/auth/v1/token?grant_type=refresh_token", refresh_body(first));
  EXPECT_EQ(reused.status, 400u) << reused.body;

  // The whole family is dead: the newest token and the session's access tokens too.
  auto newest = call(verb::post, "/auth/v1/token?grant_type=refresh_token",
                     refresh_body(text_of(again.json(), "refresh_token")));
  EXPECT_EQ(newest.status, 400u);
  // The access token has most of its hour left and a good signature. It gets 403 because its
  // session has ended, where a token that fails verification gets 401.
  auto user = call(verb::get, "/auth/v1/user", "", text_of(rotated.json(), "access_token"));
  EXPECT_EQ(user.status, 403u) << user.body;
  // The data routes must look at the session as well, not just at the token's signature and
  // expiry.
  auto rest = call(verb::post, "/rest/v1/rpc/list_my_organisations", "{}",
                   text_of(rotated.json(), "access_token"));
  EXPECT_EQ(rest.status, 403u) << rest.body;
}

TEST_F(AuthTest, ARefreshTokenUnusedForThirtyDaysIsVoid) {
  auto session = sign_up("ruth@example.org");
  // One second past the limit. The token was never used before, so rotation plays no part in the
  // refusal.
  clock_.advance(std::chrono::hours(24 * 30) + std::chrono::seconds(1));
  auto refreshed = call(verb::post, "/auth/v1/token?grant_type=refresh_token",
                        refresh_body(text_of(session, "refresh_token")));
  EXPECT_EQ(refreshed.status, 400u) << refreshed.body;
}

TEST_F(AuthTest, TheUserCallRefusesEveryTokenThatIsNotLiveAndOurs) {
  auto session = sign_up("ruth@example.org");
  const std::string good = text_of(session, "access_token");
  const auto dot = good.find('.');
  // The payload is the part between the first and the last dot. For "aa.bbb.cc" the dots are at 2
  // and 6, which gives 6 - 2 - 1 = 3 characters from position 3: "bbb".
  const std::string payload = good.substr(dot + 1, good.rfind('.') - dot - 1);
  auto claims = json::parse(*services::base64url_decode(payload)).as_object();

  // An expiry equal to the present second already counts as past. The token is signed with the
  // real key, so nothing but its time can refuse it.
  claims["exp"] = 1'900'000'000;  // the test clock's now: expired
  const std::string expired = services::sign_token(claims, kSecret);
  // The payload is decoded afresh because the claims above now hold the changed expiry; here only
  // the key is wrong.
  const std::string forged =
      services::sign_token(json::parse(*services::base64url_decode(payload)).as_object(),
                           "another-secret-of-at-least-32-bytes-long");
  // The payload is unchanged and the signature after the last dot is empty: the header's own word
  // that none is needed must not be taken.
  const std::string alg_none =
      services::base64url_encode(R"({"alg":"none","typ":"JWT"})") + "." + payload + ".";
  // Signed with the real key and still in time, so only the issuer check can turn it away.
  auto other_issuer = json::parse(*services::base64url_decode(payload)).as_object();
  other_issuer["iss"] = "someone-else";

  struct Case {
    const char* name;
    std::string token;
  } cases[] = {
      {"expired", expired},   {"forged", forged},
      {"alg none", alg_none}, {"other issuer", services::sign_token(other_issuer, kSecret)},
      {"no token", ""},       {"garbage", "not.a.token"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = call(verb::get, "/auth/v1/user", "", c.token);
    EXPECT_EQ(answer.status, 401u) << answer.body;
  }
  // The unaltered token is accepted at the same clock time, which shows that the refusals above
  // come from the changes and not from the session.
  auto answer = call(verb::get, "/auth/v1/user", "", good);
  ASSERT_EQ(answer.status, 200u) << answer.body;
  EXPECT_EQ(text_of(answer.json(), "email"), "ruth@example.org");
}

TEST_F(AuthTest, RecoveryWritesTheOutboxOnlyForAKnownAccountAndOncePerMinute) {
  auto settings = test_settings(clock_);
  settings.redirect_urls = {"https://example.org/reset"};
  start(settings);
  sign_up("ruth@example.org");
  // The address is percent-encoded in the query; the outbox row below must hold it decoded.
  const std::string target = "/auth/v1/recover?redirect_to=https%3A%2F%2Fexample.org%2Freset";
  auto known = call(verb::post, target, R"({"email":"ruth@example.org"})");
  auto unknown = call(verb::post, target, R"({"email":"nobody@example.org"})");
  EXPECT_EQ(known.status, 200u);
  EXPECT_EQ(unknown.status, 200u);
  EXPECT_EQ(known.body, "{}");
  EXPECT_EQ(unknown.body, "{}");
  // All recovery mails are joined into one text, so a mail to the unknown address or a second one
  // to the known address would show up after a comma.
  EXPECT_EQ(owner_value(database_,
                        "select string_agg(recipient || ' ' || (payload->>'redirect_to'), ',') "
                        "from auth.mail_outbox where kind = 'recovery'"),
            "ruth@example.org https://example.org/reset");

  auto again = call(verb::post, target, R"({"email":"ruth@example.org"})");
  EXPECT_EQ(again.status, 429u);
  // Counted from the first request: 61 seconds puts the next one just past the minute.
  clock_.advance(std::chrono::seconds(61));
  again = call(verb::post, target, R"({"email":"ruth@example.org"})");
  EXPECT_EQ(again.status, 200u);
}

TEST_F(AuthTest, EveryCallNeedsThePublicKey) {
  for (const char* target : {"/auth/v1/user", "/rest/v1/programmes"}) {
    SCOPED_TRACE(target);
    // Uses send with its headers spelled out, so that the key is really absent in one request and
    // wrong in the other.
    auto missing = send(server_->port(), verb::get, target, "", {});
    auto wrong = send(server_->port(), verb::get, target, "", {{"apikey", "kv_wrong"}});
    EXPECT_EQ(missing.status, 401u);
    EXPECT_EQ(wrong.status, 401u);
  }
}

TEST_F(AuthTest, PreflightsFromTheDesktopAndLoopbackPagesAreAnswered) {
  // A browser sends no apikey header with a preflight, so these requests carry none and must be
  // answered all the same.
  for (const char* origin : {"koravent://localhost", "http://127.0.0.1:41234"}) {
    SCOPED_TRACE(origin);
    auto answer = send(server_->port(), verb::options, "/auth/v1/token?grant_type=password", "",
                       {{"origin", origin},
                        {"access-control-request-method", "POST"},
                        {"access-control-request-headers", "apikey, content-type"}});
    EXPECT_EQ(answer.status, 204u);
    // The caller's own origin comes back. Without apikey among the allowed headers, the browser
    // would hold back the real request that follows.
    EXPECT_EQ(answer.headers["Access-Control-Allow-Origin"], origin);
    EXPECT_NE(answer.headers["Access-Control-Allow-Headers"].find("apikey"), std::string::npos);
  }
  auto foreign =
      send(server_->port(), verb::options, "/auth/v1/user", "",
           {{"origin", "https://elsewhere.example"}, {"access-control-request-method", "GET"}});
  // The status is left open: without this header the browser itself keeps the answer from the
  // page.
  EXPECT_EQ(foreign.headers.count("Access-Control-Allow-Origin"), 0u);
}

TEST_F(AuthTest, SignUpsThatMustConfirmGetNoTokensUntilConfirmed) {
  auto settings = test_settings(clock_);
  settings.confirm_email = true;
  start(settings);
  auto answer = call(
      verb::post, "/auth/v1/signup",
      R"({"email":"ruth@example.org","password":"correct horse",)" + std::string(kConsent) + "}");
  ASSERT_EQ(answer.status, 200u) << answer.body;
  // The sign-up succeeds with 200, so the missing token is the only sign here that a confirmation
  // is due.
  EXPECT_FALSE(answer.json().as_object().contains("access_token"));
  auto early = call(verb::post, "/auth/v1/token?grant_type=password",
                    sign_in_body("ruth@example.org", "correct horse"));
  EXPECT_EQ(early.status, 400u);

  // The token is read from the outbox row, so the test needs no mail delivery.
  const std::string token =
      owner_value(database_,
                  "select payload->>'token' from auth.mail_outbox where kind = "
                  "'signup_confirmation' and recipient = 'ruth@example.org'");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(call(verb::post, "/auth/v1/verify",
                 R"({"type":"signup","token":")" + token + R"(","password":"correct horse"})")
                .status,
            200u);
  auto later = call(verb::post, "/auth/v1/token?grant_type=password",
                    sign_in_body("ruth@example.org", "correct horse"));
  EXPECT_EQ(later.status, 200u) << later.body;
}

// Everything the database holds, as pg_dump writes it.
std::string database_dump(const TestDatabase& database) {
  // Only the rows are dumped, not the schema. An absolute folder after -h makes pg_dump connect
  // through the Unix socket there.
  const std::string command = "/usr/lib/postgresql/15/bin/pg_dump --data-only -h '" +
                              database.folder() + "' -U postgres " + database.name();
  std::string dump;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    // The chunk has no terminating zero, so the count read is passed on. A dump of 10,000 bytes
    // arrives as 4,096, 4,096 and 1,808, and the next read of 0 ends the loop.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
      dump.append(chunk, got);
    }
    ::pclose(pipe);
  }
  return dump;
}

TEST_F(AuthTest, NoPasswordRefreshTokenOrEmailTextInTheDumpOrTheLog) {
  ::testing::internal::CaptureStderr();
  auto session = sign_up("ruth@example.org", "a very particular password");
  auto rotated = call(verb::post, "/auth/v1/token?grant_type=refresh_token",
                      refresh_body(text_of(session, "refresh_token")));
  auto signed_in = call(verb::post, "/auth/v1/token?grant_type=password",
                        sign_in_body("ruth@example.org", "a very particular password"));
  server_->stop();  // every log line written
  const std::string log = ::testing::internal::GetCapturedStderr();
  // These checks wait until the capture has ended: a failed ASSERT leaves the test at once and
  // would otherwise leave stderr captured.
  ASSERT_EQ(rotated.status, 200u);
  ASSERT_EQ(signed_in.status, 200u);
  // Shows that the log really recorded these requests; in an empty log the searches below would
  // find nothing and prove nothing.
  EXPECT_NE(log.find("POST /auth/v1/token 200"), std::string::npos) << log;

  const std::string dump = database_dump(database_);
  // Also catches a pg_dump that could not run, since its empty output would pass every search
  // below.
  ASSERT_NE(dump.find("ruth@example.org"), std::string::npos) << "the dump holds the data";
  const std::string secrets[] = {"a very particular password", text_of(session, "refresh_token"),
                                 text_of(rotated.json(), "refresh_token"),
                                 text_of(signed_in.json(), "refresh_token")};
  for (const auto& secret : secrets) {
    EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  // The address may stand in the database, as checked above, but not in the log.
  EXPECT_EQ(log.find("ruth@example.org"), std::string::npos);
  EXPECT_EQ(log.find(text_of(signed_in.json(), "access_token")), std::string::npos);
}

}  // namespace
}  // namespace koravent::accounts::testing
