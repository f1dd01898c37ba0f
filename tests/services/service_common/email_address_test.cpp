// One rule for e-mail addresses, wherever one comes in: the services' check, the database's for
// invitations, and every route that takes an address. An address the rule refuses is answered
// with the usual JSON message and nothing is stored for it.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "services/accounts/accounts_fixture.h"
#include "services/service_common/email_address.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

// The address is a std::string because some rows hold a NUL, which a C string would end at; the
// name labels the row in a failure.
struct AddressCase {
  const char* name;
  std::string address;
  bool taken;
};

// The same cases as the program's own check (web/src/lib/emailAddress.test.ts).
const std::vector<AddressCase>& address_cases() {
  // Built once and kept until the program ends, so the returned reference stays valid. The NUL row
  // gives its length, 17 bytes, since the constructor would otherwise stop at the zero after
  // "root". The row that is too long comes to 255 bytes: 243 letters and the 12 of "@example.org".
  static const std::vector<AddressCase> cases{
      {"plain", "ruth@example.org", true},
      {"apostrophe, plus and dots", "o'brien+team@mail.example.org", true},
      {"not ASCII", "jürgen@bücher.example", true},
      {"shortest", "a@b.c", true},
      {"NUL", std::string("root\0@example.org", 17), false},
      {"comma", "a,evil@evil.example", false},
      {"line separator", "a\u2028b@example.org", false},
      {"paragraph separator", "a\u2029b@example.org", false},
      {"next line", "a\u0085b@example.org", false},
      {"line feed", "a\nb@example.org", false},
      {"DEL", "a\x7f@example.org", false},
      {"space", "a b@example.org", false},
      {"tab", "a\tb@example.org", false},
      {"no-break space", "a\u00a0b@example.org", false},
      {"ideographic space", "a\u3000b@example.org", false},
      {"byte order mark", "a\ufeffb@example.org", false},
      {"quotes", "\"a\"@example.org", false},
      {"angle brackets", "<a@example.org>", false},
      {"name and address", "a@example.org>x<b@example.org", false},
      {"parentheses", "a(b)@example.org", false},
      {"colon and semicolon", "group:a@example.org;", false},
      {"backslash", "a\\b@example.org", false},
      {"square brackets", "a@[127.0.0.1]", false},
      {"two at signs", "a@b@example.org", false},
      {"nothing before the at sign", "@example.org", false},
      {"no full stop after the at sign", "a@example", false},
      {"nothing after the full stop", "a@example.", false},
      {"zero-width space", "a\u200bb@example.org", false},
      {"zero-width joiner", "a\u200db@example.org", false},
      {"soft hyphen", "a\u00adb@example.org", false},
      {"right-to-left override", "gro.elpmaxe@\u202eruth", false},
      {"left-to-right isolate", "a\u2066b@example.org", false},
      {"word joiner", "a\u2060b@example.org", false},
      {"tag character", "a\U000e0041@example.org", false},
      {"not UTF-8", "a\xff@example.org", false},
      {"overlong UTF-8", "a\xc0\xae@example.org", false},
      {"too long", std::string(243, 'a') + "@example.org", false},
  };
  return cases;
}

// Tells whether PostgreSQL can take the address as a text value: it refuses a NUL and anything
// that is not UTF-8. The bytes 0xff and 0xc0 never occur in valid UTF-8, and they are the ones the
// table uses. This is no general UTF-8 check, so a new row that is malformed in another way needs
// its byte added here.
bool has_text_form(const std::string& address) {
  return address.find('\0') == std::string::npos && address.find('\xff') == std::string::npos &&
         address.find('\xc0') == std::string::npos;
}

TEST(EmailAddress, TheServicesAndTheDatabaseTakeTheSameAddresses) {
  TestDatabase database;
  auto owner = database.owner();
  for (const auto& c : address_cases()) {
    SCOPED_TRACE(c.name);
    // Comes before the skip below, so the services' check is tried on every row, including those
    // the database cannot be asked about.
    EXPECT_EQ(services::is_email_address(c.address), c.taken);
    if (!has_text_form(c.address)) continue;  // PostgreSQL holds no such text at all
    auto in_sql = owner->run("select app.is_email_address($1)", {c.address});
    ASSERT_TRUE(in_sql.ok()) << in_sql.error().message;
    // PostgreSQL writes a boolean as "t" or "f" in its text form.
    EXPECT_EQ(in_sql.value().text(0, 0), c.taken ? "t" : "f");
  }
}

// Addresses are kept in Unicode's lower case (full mapping, no locale), folded alike by the
// services and the database (lower() under its ICU root collation); the program's dialog folds
// with toLowerCase, tested with the same cases (web/src/lib/emailAddress.test.ts).
TEST(EmailAddress, AnAddressFoldsToTheSameLowerCaseInTheServicesAndTheDatabase) {
  TestDatabase database;
  auto owner = database.owner();
  // Rows where a simple letter-by-letter fold goes wrong: the last Σ of a word becomes ς while the
  // others become σ, İ becomes two code points (i and a combining dot above, U+0307), and the
  // title-case ǅ has a lower case of its own. The ZOË row also has spaces and a tab around it,
  // which must go.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Ruth@Example.ORG", "ruth@example.org"},
      {"  ZOË@example.org\t", "zoë@example.org"},
      {"ÅSA@ÖREBRO.EXAMPLE", "åsa@örebro.example"},
      {"ΣΟΦΙΑΣ@example.gr", "σοφιας@example.gr"},
      {"İLKER@example.org", "i\u0307lker@example.org"},
      {"STRAẞE@example.de", "straße@example.de"},
      {"ǅUBA@example.org", "ǆuba@example.org"},
      {"ДАША@example.ru", "даша@example.ru"},
  };
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(services::normalised_email(given), kept);
    // The kept form must itself pass the rule, or a normalised address would be refused at the
    // check that follows it.
    EXPECT_TRUE(services::is_email_address(kept));
    // btrim is given the space and the tab (chr(9)) by name, because it strips only spaces by
    // default. The explicit ICU root collation keeps the result independent of the locale the
    // database was created with.
    auto in_sql = owner->run("select lower(btrim($1, ' ' || chr(9)) collate \"und-x-icu\")", {given});
    ASSERT_TRUE(in_sql.ok()) << in_sql.error().message;
    EXPECT_EQ(in_sql.value().text(0, 0), kept);
  }
  // Text that is not UTF-8 is folded in ASCII only, and the rule refuses it.
  EXPECT_EQ(services::normalised_email("A\xff@Example.org"), "a\xff@example.org");
}

// Adds nothing to the fixture; it gives these route tests a suite name of their own.
class EmailAddressRoutesTest : public AccountsServiceTest {};

// "ZOË@…" is the account "zoë@…" wherever it comes in: a sign-up, a sign-in, an invitation.
TEST_F(EmailAddressRoutesTest, AnAddressInUpperCaseIsTheAccountOfItsLowerCase) {
  const std::string lead = text_of(sign_up("lead@example.org"), "access_token");
  auto ensured = call(verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", lead);
  const std::string workspace = text_of(ensured.json().as_array().at(0), "organisation_id");
  // The invitation is made before the invited account exists, so it can be tied to that account
  // only by the address. That is why both must be kept in the same form.
  auto invited = call(verb::post, "/rest/v1/rpc/create_organisation_invitation",
                      json::serialize(json::object{{"target_organisation", workspace},
                                                   {"invitee_email", "ZOË@Example.org"},
                                                   {"invitee_role", "viewer"}}),
                      lead);
  ASSERT_EQ(invited.status, 200u) << invited.body;

  const auto signed_up = call(verb::post, "/auth/v1/signup",
                              sign_up_body("ZOË@Example.org", "correct horse"));
  ASSERT_EQ(signed_up.status, 200u) << signed_up.body;
  EXPECT_EQ(text_of(signed_up.json().at("user"), "email"), "zoë@example.org");
  // Marks the addresses of all accounts as confirmed straight in the table, ahead of the sign-in
  // below.
  owner_value(database_, "update auth.users set email_confirmed_at = now()");
  // A third spelling, neither the one signed up with nor the one kept, so the sign-in has to fold
  // the address before it looks for the account.
  const auto signed_in =
      call(verb::post, "/auth/v1/token?grant_type=password",
           json::serialize(json::object{{"email", "zoË@EXAMPLE.org"}, {"password", "correct horse"}}));
  ASSERT_EQ(signed_in.status, 200u) << signed_in.body;
  auto pending = call(verb::post, "/rest/v1/rpc/list_my_pending_invitations", "{}",
                      text_of(signed_in.json(), "access_token"));
  ASSERT_EQ(pending.status, 200u);
  // The one invitation shows up for the account signed in, so the spellings of the invitation, the
  // sign-up and the sign-in all met at one address.
  EXPECT_EQ(pending.json().as_array().size(), 1u);
}

TEST_F(EmailAddressRoutesTest, EveryRouteRefusesAnAddressOutsideTheRuleAndStoresNothing) {
  const std::string lead = text_of(sign_up("lead@example.org"), "access_token");
  auto ensured = call(verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", lead);
  const std::string workspace = text_of(ensured.json().as_array().at(0), "organisation_id");
  // Puts the row counts of four tables into one string, so a single comparison covers accounts,
  // outgoing mail, e-mail links and invitations. It sees rows added or removed, not rows changed
  // in place.
  const auto stored = [&] {
    return owner_value(
        database_,
        "select (select count(*) from auth.users) || ' ' || (select count(*) from "
        "auth.mail_outbox) || ' ' || (select count(*) from auth.email_links) || ' ' || "
        "(select count(*) from app.organisation_invitations)");
  };
  // Taken after the lead's sign-up and workspace, whose own rows belong in the count; the end is
  // compared with this and not with zero.
  const std::string before = stored();
  for (const auto& c : address_cases()) {
    // Accepted addresses would store rows and upset the comparison. Of the rows without a text
    // form, the NUL has its own test below.
    if (c.taken || !has_text_form(c.address)) continue;
    SCOPED_TRACE(c.name);
    // Consent and a good password go along, so that the address is all a sign-up can be refused
    // for.
    const json::object consent{
        {"terms_version", "t"}, {"privacy_version", "p"}, {"consented_at", "c"}};
    auto signed_up =
        call(verb::post, "/auth/v1/signup",
             json::serialize(json::object{
                 {"email", c.address}, {"password", "correct horse"}, {"data", consent}}));
    EXPECT_EQ(signed_up.status, 422u);
    EXPECT_EQ(text_of(signed_up.json(), "msg"), "Enter a valid email address.");

    auto signed_in =
        call(verb::post, "/auth/v1/token?grant_type=password",
             json::serialize(json::object{{"email", c.address}, {"password", "correct horse"}}));
    // A sign-in gives the same answer as for wrong credentials and does not say that the address
    // is at fault, unlike the other three routes.
    EXPECT_EQ(signed_in.status, 400u);
    EXPECT_EQ(text_of(signed_in.json(), "msg"), "Invalid login credentials");

    auto recovered =
        call(verb::post, "/auth/v1/recover", json::serialize(json::object{{"email", c.address}}));
    // The same message as at sign-up, but with status 400 where sign-up answers 422.
    EXPECT_EQ(recovered.status, 400u);
    EXPECT_EQ(text_of(recovered.json(), "msg"), "Enter a valid email address.");

    auto invited = call(verb::post, "/rest/v1/rpc/create_organisation_invitation",
                        json::serialize(json::object{{"target_organisation", workspace},
                                                     {"invitee_email", c.address},
                                                     {"invitee_role", "viewer"}}),
                        lead);
    EXPECT_EQ(invited.status, 400u);
    // The rpc route puts its text under "message"; the auth routes above use "msg".
    EXPECT_EQ(text_of(invited.json(), "message"), "Enter a valid email address.");
  }
  // Compared once, after all rows, so a mismatch here does not name the address that caused it.
  EXPECT_EQ(stored(), before);
}

// The attack of the NUL: the database's driver would cut "root\0anything" to "root", so that it
// signed in as another account. The NUL never reaches it.
TEST_F(EmailAddressRoutesTest, AnAddressWithANulNeitherSignsUpNorSignsInAsAnother) {
  sign_up("root@example.org", "correct horse");
  for (const std::string& address :
       {std::string("root\0@example.org", 17), std::string("root@example.org\0anything", 25)}) {
    auto signed_up = call(
        verb::post, "/auth/v1/signup",
        json::serialize(json::object{
            {"email", address},
            {"password", "other horse!"},
            {"data", {{"terms_version", "t"}, {"privacy_version", "p"}, {"consented_at", "c"}}}}));
    EXPECT_EQ(signed_up.status, 422u);
    auto signed_in =
        call(verb::post, "/auth/v1/token?grant_type=password",
             json::serialize(json::object{{"email", address}, {"password", "correct horse"}}));
    EXPECT_EQ(signed_in.status, 400u);
  }
  // Still just the account from the first line: neither address made another.
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.users"), "1");
}

}  // namespace
}  // namespace koravent::accounts::testing
