// Addresses proved by mailed links, and password recovery that completes.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/database/request_transaction.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;

// Drives the accounts service over HTTP as a program and a browser would, and reads the outbox
// table where a person would read the mailbox. The usual path runs from a sign-up or a recovery
// request, through mailed_token, to open_link or press_button, and ends with a check by sign_in,
// confirmed_at or a query on the database. The helpers share server_, database_ and clock_ with
// the base fixture, and links grow old only when a test advances clock_. A token has to be read
// while its mail is still pending, because mailed_token skips rows of any other status.
class MailedLinksTest : public AccountsServiceTest {
 protected:
  // Starts in test mode. Tests that need a sign-up answered without tokens call
  // start(settings(false)) before their first request.
  void SetUp() override { start(settings(true)); }

  AccountsSettings settings(bool test_mode) {
    // The service gets the test's own clock, which is what lets clock_.advance expire a link
    // without waiting.
    auto settings = test_settings(clock_);
    settings.test_mode = test_mode;
    // The list redirects are held against. The tests below expect a whole address to match, not
    // just its beginning.
    settings.redirect_urls = {"https://maker.example/welcome",
                              "https://maker.example/account/reset-password"};
    return settings;
  }

  // A sign-up as the program sends it, outside test mode: answered without tokens.
  Answer register_address(const std::string& email, const std::string& password,
                          const std::string& redirect = "") {
    // The redirect goes into the query as given, so callers pass it percent-encoded, and an empty
    // one leaves the parameter out. The body is joined from plain strings: a quote or backslash in
    // the email or password would break the JSON.
    return call(verb::post,
                "/auth/v1/signup" + (redirect.empty() ? "" : "?redirect_to=" + redirect),
                R"({"email":")" + email + R"(","password":")" + password +
                    R"(","data":{"terms_version":"t","privacy_version":"p","consented_at":"c"}})");
  }

  // Reads the port at each call, because a test may have started the service again since SetUp.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  // The newest token the outbox holds for the address and kind.
  std::string mailed_token(const std::string& email, const std::string& kind) {
    // Ordering by id descending picks the latest row when several mails are pending. Kind matters
    // too, since one address can have both a sign-up and a recovery mail waiting.
    return owner_value(database_,
                       "select payload->>'token' from auth.mail_outbox where recipient = $1 "
                       "and kind = $2 and status = 'pending' order by id desc limit 1",
                       {email, kind});
  }

  // Pages take no apikey: a browser opening a mailed link sends none.
  Answer open_link(const std::string& token) {
    // The token is not encoded here, so it must consist of characters that may stand in a URL as
    // they are.
    return send(server_->port(), verb::get, "/account/confirm?token=" + token);
  }
  // The page's form, sent as a browser sends it; a sign-up link's form holds the password.
  Answer press_button(const std::string& token, const std::string& password = "") {
    std::string form = "token=" + token;
    // An empty password leaves the field out altogether. That one form serves recovery links,
    // which need no password, and the test of a sign-up link pressed without one.
    if (!password.empty()) {
      std::string encoded;
      // Only the space is encoded: "correct horse" is sent as "correct+horse". Passwords used here
      // must not contain &, +, = or %, which would mean something else in a form body.
      for (const char c : password) encoded += c == ' ' ? std::string("+") : std::string(1, c);
      form += "&password=" + encoded;
    }
    return send(server_->port(), verb::post, "/account/confirm", form,
                {{"content-type", "application/x-www-form-urlencoded"}});
  }

  std::string confirmed_at(const std::string& email) {
    // A null timestamp comes back as an empty string, so tests compare with "" to say that the
    // address is not confirmed.
    return owner_value(database_,
                       "select coalesce(email_confirmed_at::text, '') from auth.users "
                       "where email = $1",
                       {email});
  }

  Answer sign_in(const std::string& email, const std::string& password) {
    // The tests see status 400 both for a wrong password and for the right password of an
    // unconfirmed address, so the status alone does not tell the two apart.
    return call(verb::post, "/auth/v1/token?grant_type=password",
                R"({"email":")" + email + R"(","password":")" + password + "\"}");
  }

  Answer recover(const std::string& email, const std::string& redirect) {
    // The parameter is sent even when the redirect is empty, as "redirect_to=". As in
    // register_address, a redirect must already be percent-encoded.
    return call(verb::post, "/auth/v1/recover?redirect_to=" + redirect,
                R"({"email":")" + email + "\"}");
  }

  Answer set_password(const std::string& token, const std::string& password) {
    // The token is the bearer's credential for the call: a recovery token works, while a session's
    // access token is answered with 403.
    return call(verb::put, "/auth/v1/user", R"({"password":")" + password + "\"}", token);
  }

  // The access token a recovery redirect carries in its fragment.
  static std::string fragment_token(const std::string& location) {
    const auto start = location.find("#access_token=");
    // An empty result means the redirect carried no token, for instance because the Location
    // header was empty.
    if (start == std::string::npos) return {};
    const auto from = start + std::string("#access_token=").size();
    // For "...#access_token=abc&type=recovery", from points 14 characters past the '#', at "abc",
    // and the length runs up to the '&'. With no '&', find returns npos and substr stops at the
    // end of the string.
    return location.substr(from, location.find('&', from) - from);
  }
};

TEST_F(MailedLinksTest, OpeningTheLinkAsksForThePasswordAndOnlyTheRightOneConfirms) {
  start(settings(false));
  ASSERT_EQ(register_address("ruth@example.org", "correct horse").status, 200u);
  const std::string token = mailed_token("ruth@example.org", "signup_confirmation");
  ASSERT_FALSE(token.empty());

  // A mail scanner's GET shows the form and leaves the link unused.
  for (int i = 0; i < 2; ++i) {
    // Asked twice, so that a link used up by the first GET would fail on the second.
    auto shown = open_link(token);
    EXPECT_EQ(shown.status, 200u);
    EXPECT_NE(shown.body.find("method=\"post\""), std::string::npos);
    EXPECT_NE(shown.body.find("type=\"password\""), std::string::npos);
    EXPECT_NE(shown.body.find("ruth@example.org"), std::string::npos);
    EXPECT_NE(shown.headers["Content-Security-Policy"].find("default-src 'none'"),
              std::string::npos);
  }
  EXPECT_EQ(confirmed_at("ruth@example.org"), "");

  // Without the password, or with another, nothing changes and the page says what to do.
  EXPECT_EQ(press_button(token).status, 400u);
  // The same token succeeds further down, which shows that failed attempts do not use the link up.
  auto wrong = press_button(token, "another horse");
  EXPECT_EQ(wrong.status, 400u);
  EXPECT_NE(wrong.body.find("That is not the password of a sign-up of this address."),
            std::string::npos);
  EXPECT_NE(wrong.body.find("Forgot password?"), std::string::npos);
  EXPECT_EQ(confirmed_at("ruth@example.org"), "");

  auto pressed = press_button(token, "correct horse");
  EXPECT_EQ(pressed.status, 200u);
  EXPECT_NE(pressed.body.find("Your email address is confirmed. You can return to Koravent."),
            std::string::npos);
  // Only the POST with the right password sets the timestamp; the two GETs and two refused POSTs
  // before it left it null.
  EXPECT_NE(confirmed_at("ruth@example.org"), "");
  EXPECT_EQ(sign_in("ruth@example.org", "correct horse").status, 200u);

  // Once only; a made-up token shows the same refusal, which points to "Forgot password?".
  EXPECT_EQ(press_button(token, "correct horse").status, 400u);
  const auto used = open_link(token);
  EXPECT_EQ(used.status, 400u);
  // The quotes are looked for as &quot; because the page escapes its text for HTML.
  EXPECT_NE(used.body.find("choose &quot;Forgot password?&quot; in Koravent"), std::string::npos)
      << used.body;
  EXPECT_EQ(press_button("made-up", "correct horse").status, 400u);
}

TEST_F(MailedLinksTest, ConfirmationLinksLastADay) {
  start(settings(false));
  ASSERT_EQ(register_address("ruth@example.org", "correct horse").status, 200u);
  const std::string token = mailed_token("ruth@example.org", "signup_confirmation");
  // One second past the limit. The password sent next is the right one, so the link's age is the
  // only reason left for the refusal.
  clock_.advance(std::chrono::hours(24) + std::chrono::seconds(1));
  EXPECT_EQ(press_button(token, "correct horse").status, 400u);
  EXPECT_EQ(confirmed_at("ruth@example.org"), "");
}

TEST_F(MailedLinksTest, RedirectsGoOnlyToAllowedAddresses) {
  start(settings(false));
  struct Case {
    const char* name;
    std::string redirect;
    std::string location;  // empty: the confirmation page, no redirect
  };
  // "longer path" begins with an allowed address, and "prefix trick" begins with the allowed
  // host's name, so a comparison of beginnings would let either through. Redirects are sent
  // encoded and expected back decoded.
  const std::vector<Case> cases{
      {"allowed", "https%3A%2F%2Fmaker.example%2Fwelcome", "https://maker.example/welcome"},
      {"other host", "https%3A%2F%2Fevil.example%2Fwelcome", ""},
      {"longer path", "https%3A%2F%2Fmaker.example%2Fwelcome%2Fmore", ""},
      {"prefix trick", "https%3A%2F%2Fmaker.example.evil.example%2Fwelcome", ""},
      {"none", "", ""}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets an address of its own, case0 to case4, so none meets an address that an
    // earlier case has already confirmed.
    const std::string email = "case" + std::to_string(n++) + "@example.org";
    auto answer = register_address(email, "correct horse", c.redirect);
    ASSERT_EQ(answer.status, 200u) << answer.body;
    auto pressed = press_button(mailed_token(email, "signup_confirmation"), "correct horse");
    // Confirmation succeeds in every case; a refused redirect only changes the answer from 303 to
    // the plain page with 200.
    if (c.location.empty()) {
      EXPECT_EQ(pressed.status, 200u);
      EXPECT_EQ(pressed.headers.count("Location"), 0u);
    } else {
      EXPECT_EQ(pressed.status, 303u);
      EXPECT_EQ(pressed.headers["Location"], c.location);
    }
  }
}

// A sign-up of an unconfirmed address changes nothing of the account: it waits beside it, and
// every link of the address stays good. Whichever link the mailbox's owner follows, the password
// typed there says whose sign-up is confirmed: that one's password and details are the
// account's from then on. The mails are coalesced, never dropped: one waits for the minute
// after the last one went and then carries the newest link.
TEST_F(MailedLinksTest, EverySignUpOfAnUnconfirmedAddressWaitsAndThePasswordSaysWhich) {
  start(settings(false));
  ASSERT_EQ(register_address("ruth@example.org", "first password").status, 200u);
  const std::string first_token = mailed_token("ruth@example.org", "signup_confirmation");
  // Plays the part of the mail sender: the row becomes sent, its token is removed, and claimed_at
  // becomes the moment the minute's wait counts from. It must come after first_token is read,
  // since the token is gone from the row afterwards.
  owner_value(database_,
              "update auth.mail_outbox set status = 'sent', claimed_at = $1::timestamptz, "
              "payload = payload - 'token'",
              {timestamp_text(clock_.now())});  // the first mail went at once
  // Joins the password hash and the details into one string, so a change to either shows in a
  // single comparison.
  const auto account = [&] {
    return owner_value(database_,
                       "select password_hash || ' ' || user_metadata::text from auth.users "
                       "where email = 'ruth@example.org'");
  };
  const std::string first_account = account();

  // Two more, each from a client of its own.
  clock_.advance(std::chrono::seconds(10));
  // Only this sign-up carries an organisation_name. It is the mark by which the test later
  // recognises whose details the account took.
  auto second = call(
      verb::post, "/auth/v1/signup",
      R"({"email":"ruth@example.org","password":"second password","data":{"terms_version":"t","privacy_version":"p","consented_at":"c","organisation_name":"Second"}})",
      "", {}, "127.0.0.2");
  EXPECT_EQ(second.status, 200u) << second.body;
  // Has to be read before the third sign-up, after which the one waiting mail carries the third
  // link instead.
  const std::string second_token = mailed_token("ruth@example.org", "signup_confirmation");
  clock_.advance(std::chrono::seconds(10));
  ASSERT_EQ(
      call(
          verb::post, "/auth/v1/signup",
          R"({"email":"ruth@example.org","password":"third password","data":{"terms_version":"t","privacy_version":"p","consented_at":"c"}})",
          "", {}, "127.0.0.3")
          .status,
      200u);
  const std::string third_token = mailed_token("ruth@example.org", "signup_confirmation");
  EXPECT_NE(second_token, third_token);
  EXPECT_EQ(account(), first_account) << "nothing of the account changed";
  // One mail waits, due a minute after the last one went, with the newest link.
  EXPECT_EQ(owner_value(database_,
                        "select count(*) || ' ' || min(extract(epoch from next_attempt_at - "
                        "claimed_before)::int) from auth.mail_outbox, (select max(claimed_at) as "
                        "claimed_before from auth.mail_outbox) last where status = 'pending'"),
            "1 60");
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from auth.mail_outbox where status <> 'pending' "
                        "and payload ? 'token'"),
            "0");

  // Any link with a password none of the sign-ups chose changes nothing.
  for (const auto& link : {first_token, second_token, third_token}) {
    EXPECT_EQ(press_button(link, "fourth password").status, 400u);
  }
  EXPECT_EQ(sign_in("ruth@example.org", "second password").status, 400u) << "not confirmed yet";
  // The oldest link with the second sign-up's password: the account takes that sign-up.
  EXPECT_EQ(press_button(first_token, "second password").status, 200u);
  EXPECT_EQ(sign_in("ruth@example.org", "first password").status, 400u);
  EXPECT_EQ(sign_in("ruth@example.org", "third password").status, 400u);
  const auto signed_in = sign_in("ruth@example.org", "second password");
  ASSERT_EQ(signed_in.status, 200u);
  EXPECT_EQ(text_of(signed_in.json().at("user").at("user_metadata"), "organisation_name"),
            "Second");
  EXPECT_EQ(
      owner_value(database_, "select count(*) from auth.mail_outbox where status = 'pending'"), "0")
      << "a confirmed address needs no more confirmation mail";
  // The sign-ups that were not chosen are removed with the confirmed one, so none can be confirmed
  // later.
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.pending_sign_ups"), "0");
  // "third password" did belong to a waiting sign-up, so the refusal comes from the links having
  // ended and not from an unknown password.
  for (const auto& link : {second_token, third_token}) {
    EXPECT_EQ(press_button(link, "third password").status, 400u) << "the other links are done";
  }

  // Confirmed: a sign-up is refused as before, and changes nothing.
  auto again = register_address("ruth@example.org", "fourth password");
  // While the address was unconfirmed a repeated sign-up was answered with 200; once it is
  // confirmed the answer is 422.
  EXPECT_EQ(again.status, 422u);
  EXPECT_EQ(sign_in("ruth@example.org", "second password").status, 200u);
}

TEST_F(MailedLinksTest, RecoveryEndsInANewPasswordAndEveryOldSessionEnds) {
  // Runs in the test mode set by SetUp, where a sign-up returns its access and refresh tokens at
  // once.
  auto session = sign_up("ruth@example.org", "old password");
  const std::string old_access = text_of(session, "access_token");
  const std::string old_refresh = text_of(session, "refresh_token");

  ASSERT_EQ(
      recover("ruth@example.org", "https%3A%2F%2Fmaker.example%2Faccount%2Freset-password").status,
      200u);
  const std::string token = mailed_token("ruth@example.org", "recovery");
  ASSERT_FALSE(token.empty());
  // Opening the link first also checks that the GET leaves it usable for the press that follows.
  EXPECT_NE(open_link(token).body.find("Choose a new password"), std::string::npos);
  auto pressed = press_button(token);
  ASSERT_EQ(pressed.status, 303u) << pressed.body;
  const std::string location = pressed.headers["Location"];
  // rfind with position 0 can match only at the start, so this tests for a prefix. The token sits
  // in the fragment, which browsers keep to themselves and do not send to the page's server.
  EXPECT_EQ(location.rfind("https://maker.example/account/reset-password#access_token=", 0), 0u)
      << location;
  EXPECT_NE(location.find("&type=recovery"), std::string::npos);
  const std::string recovery = fragment_token(location);

  // The recovery token does nothing else; a session's token cannot set a password.
  EXPECT_EQ(call(verb::get, "/auth/v1/user", "", recovery).status, 401u);
  EXPECT_EQ(call(verb::get, "/rest/v1/programmes", "", recovery).status, 401u);
  // The two refusals differ: a recovery token used as a session is not accepted at all, 401, while
  // a session's token is known but may not do this, 403.
  EXPECT_EQ(set_password(old_access, "new password").status, 403u);
  // A password refused as too short does not spend the recovery token, as the next call succeeds
  // with the same one.
  EXPECT_EQ(set_password(recovery, "short").status, 422u);

  auto changed = set_password(recovery, "new password");
  ASSERT_EQ(changed.status, 200u) << changed.body;
  EXPECT_EQ(text_of(changed.json(), "email"), "ruth@example.org");
  // The successful change used the token up, so a second change needs a new recovery mail.
  EXPECT_EQ(set_password(recovery, "another password").status, 401u);

  EXPECT_EQ(sign_in("ruth@example.org", "old password").status, 400u);
  EXPECT_EQ(sign_in("ruth@example.org", "new password").status, 200u);
  // Both halves of the old session are checked, because a refresh token left alive could otherwise
  // fetch a new access token after the password changed.
  EXPECT_EQ(call(verb::get, "/auth/v1/user", "", old_access).status, 403u);
  EXPECT_EQ(call(verb::post, "/auth/v1/token?grant_type=refresh_token",
                 R"({"refresh_token":")" + old_refresh + "\"}")
                .status,
            400u);
}

TEST_F(MailedLinksTest, TheMailboxOwnerTakesOverAnAccountAStrangerOpenedWithTheAddress) {
  // The third argument, false, leaves the address unconfirmed although the stranger holds a
  // session.
  auto stranger = sign_up("ruth@example.org", "stranger password", false);
  ASSERT_EQ(recover("ruth@example.org", "").status, 200u);
  auto pressed = press_button(mailed_token("ruth@example.org", "recovery"));
  ASSERT_EQ(pressed.status, 303u);
  ASSERT_EQ(set_password(fragment_token(pressed.headers["Location"]), "owner password").status,
            200u);
  // The link proved the mailbox: the address is confirmed, the stranger is out.
  EXPECT_NE(confirmed_at("ruth@example.org"), "");
  // The access token was valid until the owner set a password; from then on it is refused, along
  // with the stranger's password.
  EXPECT_EQ(call(verb::get, "/auth/v1/user", "", text_of(stranger, "access_token")).status, 403u);
  EXPECT_EQ(sign_in("ruth@example.org", "stranger password").status, 400u);
  EXPECT_EQ(sign_in("ruth@example.org", "owner password").status, 200u);
}

TEST_F(MailedLinksTest, RecoveryLinksLastAnHourAndLeadToTheOwnPageWhenTheAddressIsNotAllowed) {
  sign_up("ruth@example.org");
  ASSERT_EQ(recover("ruth@example.org", "https%3A%2F%2Fevil.example%2Freset").status, 200u);
  // The redirect is settled when recovery is asked for and stored with the mail, so the address
  // that is not allowed never reaches the link. The query does not filter by status, so it belongs
  // before the second recovery request, while there is one such row.
  EXPECT_EQ(owner_value(database_,
                        "select payload->>'redirect_to' from auth.mail_outbox "
                        "where kind = 'recovery'"),
            base() + "/account/reset-password");
  const std::string token = mailed_token("ruth@example.org", "recovery");
  auto pressed = press_button(token);
  ASSERT_EQ(pressed.status, 303u);
  EXPECT_EQ(pressed.headers["Location"].rfind(base() + "/account/reset-password#", 0), 0u);

  clock_.advance(std::chrono::seconds(61));
  // A fresh link is needed for the expiry check, because the first one has been pressed already.
  ASSERT_EQ(recover("ruth@example.org", "").status, 200u);
  const std::string late = mailed_token("ruth@example.org", "recovery");
  // One second past the hour, counted from the second request.
  clock_.advance(std::chrono::hours(1) + std::chrono::seconds(1));
  EXPECT_EQ(press_button(late).status, 400u);
}

TEST_F(MailedLinksTest, TheResetPageIsStaticWithAStrictPolicy) {
  // The page, its script and its style sheet are separate files, and each must carry the same
  // strict headers.
  for (const char* path :
       {"/account/reset-password", "/account/reset-password.js", "/account/page.css"}) {
    SCOPED_TRACE(path);
    auto page = send(server_->port(), verb::get, path);
    EXPECT_EQ(page.status, 200u);
    const std::string policy = page.headers["Content-Security-Policy"];
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
    // With 'self' and no "unsafe-inline", browsers refuse scripts written into the page, so its
    // code has to stay in reset-password.js.
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
    EXPECT_EQ(page.headers["Cache-Control"], "no-store");
  }
  auto page = send(server_->port(), verb::get, "/account/reset-password");
  // The page holds the public key in a content attribute, where its script can read it; a page
  // served without the key fails here.
  EXPECT_NE(page.body.find(std::string("content=\"") + kPublicKey + "\""), std::string::npos);
  EXPECT_EQ(send(server_->port(), verb::get, "/account/other").status, 404u);
}

TEST_F(MailedLinksTest, InvitationsWaitForAConfirmedAddress) {
  auto owner = sign_up("owner@example.org");
  auto workspace = call(verb::post, "/rest/v1/rpc/ensure_my_organisation",
                        R"({"requested_name":"Grace Church"})", text_of(owner, "access_token"));
  ASSERT_EQ(workspace.status, 200u);
  // This call answers with an array of rows, unlike the invitation call below, whose answer is a
  // single object.
  const std::string organisation = text_of(workspace.json().as_array().at(0), "organisation_id");
  auto invited = call(verb::post, "/rest/v1/rpc/create_organisation_invitation",
                      R"({"target_organisation":")" + organisation +
                          R"(","invitee_email":"x@example.org","invitee_role":"admin"})",
                      text_of(owner, "access_token"));
  ASSERT_EQ(invited.status, 200u);
  const std::string invitation = text_of(invited.json(), "invitation_id");

  // A stranger signs up with the invited address: signed in, but the address is unproved.
  auto stranger = sign_up("x@example.org", "stranger password", false);
  const std::string access = text_of(stranger, "access_token");
  auto seen = call(verb::post, "/rest/v1/rpc/list_my_pending_invitations", "{}", access);
  ASSERT_EQ(seen.status, 200u);
  // Listing succeeds but shows nothing, while accepting is refused with 403. The test passes the
  // invitation's id itself, so knowing the id is not enough either.
  EXPECT_EQ(seen.json().as_array().size(), 0u);
  auto taken = call(verb::post, "/rest/v1/rpc/accept_organisation_invitation",
                    R"({"invitation_id":")" + invitation + "\"}", access);
  EXPECT_EQ(taken.status, 403u);
  EXPECT_FALSE(text_of(taken.json(), "message").empty());
  // Looks in the table as well, so a membership written in spite of the 403 would be noticed.
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from app.organisation_members m join "
                        "auth.users u on u.id = m.user_id where u.email = $1",
                        {"x@example.org"}),
            "0");

  // Nor can an unproved account invite anyone into the workspace it has.
  auto own = call(verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", access);
  ASSERT_EQ(own.status, 200u);
  auto inviting =
      call(verb::post, "/rest/v1/rpc/create_organisation_invitation",
           R"({"target_organisation":")" + text_of(own.json().as_array().at(0), "organisation_id") +
               R"(","invitee_email":"friend@example.org","invitee_role":"admin"})",
           access);
  EXPECT_EQ(inviting.status, 403u);

  // Whoever has the mailbox and the password confirms: the sessions opened before end, and once
  // signed in again the invitation is theirs to take.
  const std::string link = mailed_token("x@example.org", "signup_confirmation");
  ASSERT_EQ(press_button(link, "stranger password").status, 200u);
  // The old token got 200 from this same call before the confirmation and gets 403 now, so the
  // test has to sign in again for a fresh one.
  EXPECT_EQ(call(verb::post, "/rest/v1/rpc/list_my_pending_invitations", "{}", access).status,
            403u);
  auto signed_in = sign_in("x@example.org", "stranger password");
  ASSERT_EQ(signed_in.status, 200u);
  const std::string fresh = text_of(signed_in.json(), "access_token");
  seen = call(verb::post, "/rest/v1/rpc/list_my_pending_invitations", "{}", fresh);
  EXPECT_EQ(seen.json().as_array().size(), 1u);
  // The same invitation that was refused earlier is accepted now, so the refused attempt did not
  // use it up.
  EXPECT_EQ(call(verb::post, "/rest/v1/rpc/accept_organisation_invitation",
                 R"({"invitation_id":")" + invitation + "\"}", fresh)
                .status,
            200u);
}

}  // namespace
}  // namespace koravent::accounts::testing
