// A sign-up keeps only the details the program's form sends, as short texts; anything else is
// refused before anything is written, and whatever an account holds can be read back.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "services/accounts/accounts_fixture.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

// `depth` objects inside each other, a text at the bottom.
std::string nested(int depth) {
  // nested(2) gives {"a":{"a":"deep"}}, and nested(0) only the quoted text. Each opening brace of
  // the first loop is closed by the second, so the result is valid JSON at every depth.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"a":)";
  text += R"("deep")";
  for (int i = 0; i < depth; ++i) text += "}";
  return text;
}

class SignUpDetailsTest : public AccountsServiceTest {
 protected:
  // Joins four row counts into one text such as "1 1 1 1", so that one comparison covers all four
  // tables. Only added or removed rows show; a change inside a row does not.
  std::string stored() {
    return owner_value(
        database_,
        "select (select count(*) from auth.users) || ' ' || (select count(*) from "
        "auth.mail_outbox) || ' ' || (select count(*) from auth.email_links) || ' ' || "
        "(select count(*) from auth.throttle_events)");
  }
};

TEST_F(SignUpDetailsTest, AnythingButTheFormsShortTextsIsRefusedBeforeAnyWrite) {
  // Members without the braces around them, so that a case can put its own field and a comma in
  // front. All three belong to a valid consent.
  const std::string consent =
      R"("terms_version":"pilot-2026-09-22","privacy_version":"pilot-2026-09-22","consented_at":"2030-03-17T17:46:40Z")";
  struct Case {
    const char* name;
    std::string body;
    const char* message;
  } cases[] = {
      {"a field the form does not send", R"({"role":"owner",)" + consent + "}",
       "The sign-up details cannot be accepted."},
      {"30 objects deep", R"({"extra":)" + nested(30) + "," + consent + "}",
       "The sign-up details cannot be accepted."},
      {"a workspace name that is an object",
       R"({"organisation_name":)" + nested(2) + "," + consent + "}",
       "The sign-up details cannot be accepted."},
      {"a number", R"({"time_zone":3,)" + consent + "}", "The sign-up details cannot be accepted."},
      {"a name over 480 bytes",
       R"({"organisation_name":")" + std::string(481, 'x') + "\"," + consent + "}",
       "The sign-up details cannot be accepted."},
      {"a name with a line break", R"({"organisation_name":"Grace\nBcc: x",)" + consent + "}",
       "The sign-up details cannot be accepted."},
      {"a NUL", R"({"time_zone":"UTC\u0000",)" + consent + "}",
       "The sign-up details cannot be accepted."},
      {"an intent of its own", R"({"account_intent":"become_owner",)" + consent + "}",
       "The sign-up details cannot be accepted."},
      {"no consent time",
       R"({"terms_version":"pilot-2026-09-22","privacy_version":"pilot-2026-09-22"})",
       "Accept the Terms and Privacy Notice to continue."},
      {"details that are a list", "[]", "Accept the Terms and Privacy Notice to continue."},
  };
  // Taken from the database and not assumed to be zeros, so the test does not depend on what the
  // fixture has already stored.
  const std::string before = stored();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer =
        call(verb::post, "/auth/v1/signup",
             R"({"email":"ruth@example.org","password":"correct horse","data":)" + c.body + "}");
    EXPECT_EQ(answer.status, 422u) << answer.body;
    EXPECT_EQ(text_of(answer.json(), "msg"), c.message);
  }
  // Here the details are valid and the extra field stands beside them, at the top level of the
  // request, which is checked as well.
  auto extra_top =
      call(verb::post, "/auth/v1/signup",
           R"({"email":"ruth@example.org","password":"correct horse","is_admin":true,"data":{)" +
               consent + "}}");
  EXPECT_EQ(extra_top.status, 422u);
  // Covers the ten cases and the extra field in one go. It has to come before the accepted
  // sign-up, which adds rows.
  EXPECT_EQ(stored(), before);

  // The program's own sign-up goes through whole.
  auto answer = call(verb::post, "/auth/v1/signup",
                     R"({"email":"ruth@example.org","password":"correct horse","data":{)"
                     R"("account_intent":"create_organisation","organisation_name":"Grace Church",)"
                     R"("time_zone":"Europe/Zurich",)" +
                         consent + "}}");
  // The address is the one used in every refused request, so this also shows that none of them
  // claimed it.
  ASSERT_EQ(answer.status, 200u) << answer.body;
  EXPECT_EQ(text_of(answer.json().at("user").at("user_metadata"), "time_zone"), "Europe/Zurich");
}

// Details stored before they were checked (30 objects deep) no longer stop the account: what is
// not a flat text is left out of every answer.
TEST_F(SignUpDetailsTest, AnAccountWhoseStoredDetailsAreDeepStillSignsIn) {
  sign_up("ruth@example.org");
  // Written straight into the table because the sign-up refuses such details. The || operator
  // merges the new key into the stored object and keeps the others, so the account holds good and
  // bad details side by side.
  owner_value(database_,
              "update auth.users set user_metadata = user_metadata || jsonb_build_object('deep', "
              "$1::jsonb) where email = 'ruth@example.org'",
              {nested(30)});
  auto signed_in = call(verb::post, "/auth/v1/token?grant_type=password",
                        R"({"email":"ruth@example.org","password":"correct horse"})");
  ASSERT_EQ(signed_in.status, 200u) << signed_in.body;
  // Plain auto makes a copy here, so the details do not depend on how long the parsed answer
  // lives.
  const auto details = signed_in.json().at("user").at("user_metadata").as_object();
  EXPECT_FALSE(details.contains("deep"));
  // Only the deep entry is dropped; a flat text stored next to it still comes back.
  EXPECT_EQ(text_of(details, "organisation_name"), "Grace Church");
  // The sign-in is not the only answer about the account, so the user call has to cope with the
  // same stored details.
  auto user = call(verb::get, "/auth/v1/user", "", text_of(signed_in.json(), "access_token"));
  EXPECT_EQ(user.status, 200u) << user.body;
}

}  // namespace
}  // namespace koravent::accounts::testing
