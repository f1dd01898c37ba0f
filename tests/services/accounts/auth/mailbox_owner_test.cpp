// Whoever owns a mailbox ends up owning the account of its address: a stranger who signs up the
// address first, in between or last gets no session, no place in a team and no say; a stranger's
// sign-up changes nothing of the account; and what someone could have set up in an account
// before its address was proved does not outlive the proof.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/mail/mail_sender.h"
#include "services/accounts/smtp_test_server.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

constexpr const char* kStranger = "stranger password";
constexpr const char* kOwner = "owner password";

class MailboxOwnerTest : public AccountsServiceTest {
 protected:
  void SetUp() override { start_service(false); }

  void start_service(bool test_mode) {
    auto settings = test_settings(clock_);
    settings.test_mode = test_mode;
    start(settings);
  }

  // From `source`, a loopback address: the stranger signs up from a client of its own.
  Answer register_address(const std::string& email, const std::string& password,
                          const std::string& workspace_name = "My workspace",
                          const std::string& source = "") {
    return call(verb::post, "/auth/v1/signup",
                json::serialize(json::object{{"email", email},
                                             {"password", password},
                                             {"data",
                                              {{"organisation_name", workspace_name},
                                               {"terms_version", "pilot-2026-09-22"},
                                               {"privacy_version", "pilot-2026-09-22"},
                                               {"consented_at", "2030-03-17T17:46:40Z"}}}}),
                "", {}, source);
  }
  Answer stranger_registers(const std::string& email, const std::string& workspace_name) {
    return register_address(email, kStranger, workspace_name, "127.0.0.9");
  }

  Answer sign_in(const std::string& email, const std::string& password) {
    return call(verb::post, "/auth/v1/token?grant_type=password",
                json::serialize(json::object{{"email", email}, {"password", password}}));
  }

  Answer open_link(const std::string& token) {
    return send(server_->port(), verb::get, "/account/confirm?token=" + token);
  }

  Answer confirm(const std::string& token, const std::string& password) {
    std::string form = "token=" + token + "&password=";
    for (const char c : password) form += c == ' ' ? '+' : c;
    return send(server_->port(), verb::post, "/account/confirm", form,
                {{"content-type", "application/x-www-form-urlencoded"}});
  }

  Answer rpc(const std::string& token, const std::string& name, const json::object& body) {
    return call(verb::post, "/rest/v1/rpc/" + name, json::serialize(body), token);
  }

  // A confirmed account, signed in: its access token.
  std::string confirmed_account(const std::string& email) {
    EXPECT_EQ(register_address(email, "correct horse").status, 200u);
    owner_value(database_, "update auth.users set email_confirmed_at = now() where email = $1",
                {email});
    auto signed_in = sign_in(email, "correct horse");
    EXPECT_EQ(signed_in.status, 200u) << signed_in.body;
    return text_of(signed_in.json(), "access_token");
  }

  // A programme uploaded to the workspace as the program does it.
  Answer upload_programme(const std::string& token, const std::string& workspace) {
    return call(verb::post, "/rest/v1/programmes?on_conflict=organisation_id%2Cclient_id",
                json::serialize(json::array{json::object{{"organisation_id", workspace},
                                                         {"client_id", "prg-1"},
                                                         {"name", "Sunday"},
                                                         {"status", "draft"},
                                                         {"items", json::array{}},
                                                         {"client_created_at", 1},
                                                         {"client_updated_at", 1}}}),
                token, {{"prefer", "resolution=merge-duplicates,return=minimal"}});
  }

  std::string workspace_of(const std::string& token) {
    return text_of(rpc(token, "ensure_my_organisation", {}).json().as_array().at(0),
                   "organisation_id");
  }

  std::string count(const std::string& sql, const std::string& email) {
    return owner_value(database_, sql, {email});
  }

  ManualClock& clock() { return clock_; }
};

// The mail of the test: the service's sender, run on the test's clock, sending to a real SMTP
// server on loopback; the mails to each address as they arrive.
class Mailbox {
 public:
  Mailbox(ManualClock& clock, const TestDatabase& database) {
    MailSettings settings;
    settings.smtp = SmtpSettings{smtp_.url(), "", ""};
    auto transport = make_mail_transport(settings);
    EXPECT_TRUE(transport.ok());
    sender_ = std::make_unique<MailSender>(settings, std::move(transport.value()),
                                           std::make_shared<PgPool>(database.service_url()),
                                           clock.clock(), "http://127.0.0.1");
  }

  // Every mail due now goes out.
  void deliver() {
    for (int i = 0; i < 20 && sender_->send_one() == MailSender::Pass::handled; ++i) {
    }
    for (auto& mail : smtp_.new_mails()) kept_.push_back(std::move(mail));
  }

  // The links mailed to the address, oldest first (its invitation has none).
  std::vector<std::string> links_to(const std::string& email) const {
    std::vector<std::string> links;
    for (const auto& mail : kept_) {
      const std::string token = mailed_token(mail.text);
      if (mail.to == email && !token.empty()) links.push_back(token);
    }
    return links;
  }

 private:
  SmtpTestServer smtp_;
  std::unique_ptr<MailSender> sender_;
  std::vector<KeptMail> kept_;
};

TEST_F(MailboxOwnerTest, AStrangerFirstInBetweenOrLastEndsWithOnlyTheOwnersPasswordWorking) {
  Mailbox mailbox(clock(), database_);
  const std::string team_owner = confirmed_account("lead@example.org");
  const std::string workspace = workspace_of(team_owner);

  struct Step {
    const char* who;  // "stranger" or "owner"
    int after_seconds;
  };
  struct Order {
    const char* name;
    std::vector<Step> steps;
  } orders[] = {
      {"stranger first, the owner within the minute", {{"stranger", 0}, {"owner", 10}}},
      {"the owner first, the stranger within the minute", {{"owner", 0}, {"stranger", 10}}},
      {"stranger, owner and stranger again, a minute apart",
       {{"stranger", 0}, {"owner", 62}, {"stranger", 62}}},
  };
  int n = 0;
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    const std::string email = "invitee" + std::to_string(n++) + "@example.org";
    auto invited = rpc(
        team_owner, "create_organisation_invitation",
        {{"target_organisation", workspace}, {"invitee_email", email}, {"invitee_role", "admin"}});
    ASSERT_EQ(invited.status, 200u) << invited.body;

    for (const auto& step : order.steps) {
      clock().advance(std::chrono::seconds(step.after_seconds));
      const bool owner = std::string(step.who) == "owner";
      auto answer = owner ? register_address(email, kOwner, "Owner Church")
                          : stranger_registers(email, "Stranger Church");
      ASSERT_EQ(answer.status, 200u) << answer.body;
      // No tokens, and nothing but what this caller sent.
      const auto parsed = answer.json();
      const auto& body = parsed.as_object();
      EXPECT_FALSE(body.contains("access_token"));
      EXPECT_FALSE(body.contains("id"));
      EXPECT_EQ(text_of(body.at("user_metadata"), "organisation_name"),
                owner ? "Owner Church" : "Stranger Church");
      EXPECT_EQ(sign_in(email, owner ? kOwner : kStranger).status, 400u);
      mailbox.deliver();
    }
    clock().advance(std::chrono::seconds(61));
    mailbox.deliver();

    // Every link of the address stays good, whoever's sign-up sent it: the owner follows the
    // oldest, and the owner's password makes the address the owner's.
    const auto links = mailbox.links_to(email);
    ASSERT_FALSE(links.empty());
    for (const auto& link : links) {
      EXPECT_NE(open_link(link).body.find("type=\"password\""), std::string::npos);
    }
    const auto confirmed = confirm(links.front(), kOwner);
    ASSERT_EQ(confirmed.status, 200u) << confirmed.body;

    EXPECT_EQ(text_of(sign_in(email, kStranger).json(), "msg"), "Invalid login credentials");
    EXPECT_EQ(count("select count(*) from auth.sessions s join auth.users u on u.id = s.user_id "
                    "where u.email = $1",
                    email),
              "0")
        << "nobody held a session of the address before";
    EXPECT_EQ(count("select count(*) from app.organisation_members m join auth.users u on "
                    "u.id = m.user_id where u.email = $1",
                    email),
              "0");
    auto signed_in = sign_in(email, kOwner);
    ASSERT_EQ(signed_in.status, 200u) << signed_in.body;
    const std::string access = text_of(signed_in.json(), "access_token");
    auto pending = rpc(access, "list_my_pending_invitations", {});
    ASSERT_EQ(pending.json().as_array().size(), 1u);
    EXPECT_EQ(rpc(access, "accept_organisation_invitation",
                  {{"invitation_id", invited.json().at("invitation_id")}})
                  .status,
              200u);
    EXPECT_EQ(count("select string_agg(m.role, ',') from app.organisation_members m join "
                    "auth.users u on u.id = m.user_id where u.email = $1",
                    email),
              "admin");
    EXPECT_EQ(sign_in(email, kStranger).status, 400u);
  }
}

// An account made while sign-ups got a session at once (test mode, or a release before the
// proof), its address never confirmed: a workspace with a programme, a colleague's place and an
// invitation its owner sent then. The service restarts without test mode. A stranger's sign-up
// of the address, with another password, changes nothing of it. The mailbox's owner then proves
// the address, by "Forgot password?" (even to the same password) or by a mailed link with the
// account's password: the workspace and its programme stay; the session from before ends, and
// the colleague's place and the invitation go (whoever set them up had not proved the address;
// the page says to invite again).
TEST_F(MailboxOwnerTest, AnEarlierAccountKeepsItsWorkspaceWhenItsOwnerProvesTheAddress) {
  const std::vector<std::string> proofs = {"reset", "link"};
  int n = 0;
  for (const auto& proof : proofs) {
    SCOPED_TRACE(proof);
    const std::string email = "early" + std::to_string(n) + "@example.org";
    const std::string colleague = "colleague" + std::to_string(n++) + "@example.org";
    start_service(true);
    auto early = register_address(email, kOwner, "Early Church");
    ASSERT_EQ(early.status, 200u) << early.body;
    const std::string access = text_of(early.json(), "access_token");
    const std::string workspace = workspace_of(access);
    auto uploaded = upload_programme(access, workspace);
    ASSERT_EQ(uploaded.status, 201u) << uploaded.body;
    confirmed_account(colleague);
    // What that release let such an account do: a colleague in its team, an invitation out.
    owner_value(database_, R"(
      with team as (insert into app.organisation_members
                    select $1::uuid, u.id, 'admin', now() from auth.users u where u.email = $2),
      invitation as (insert into app.organisation_invitations
                     (organisation_id, email, role, invited_by, created_at, expires_at)
                     select $1::uuid, 'friend@example.org', 'viewer', m.user_id, now(),
                            now() + interval '14 days'
                     from app.organisation_members m
                     where m.organisation_id = $1::uuid and m.role = 'owner' returning id)
      insert into auth.mail_outbox (kind, recipient, payload, created_at)
      select 'organisation_invitation', 'friend@example.org',
             jsonb_build_object('invitation_id', invitation.id), now() from invitation)",
                {workspace, colleague});
    const auto holdings = [&] {
      return owner_value(
          database_,
          "select (select count(*) from app.organisations where id = $1::uuid) || '|' || "
          "(select count(*) from app.programmes where organisation_id = $1::uuid) || '|' || "
          "(select count(*) from app.organisation_members where organisation_id = $1::uuid) || "
          "'|' || (select count(*) from app.organisation_invitations where organisation_id = "
          "$1::uuid and revoked_at is null) || '|' || (select count(*) from auth.mail_outbox "
          "where kind = 'organisation_invitation' and status = 'pending')",
          {workspace});
    };
    ASSERT_EQ(holdings(), "1|1|2|1|1");

    start_service(false);
    clock().advance(std::chrono::seconds(30));
    ASSERT_EQ(stranger_registers(email, "Stranger Church").status, 200u);
    EXPECT_EQ(holdings(), "1|1|2|1|1") << "a stranger's sign-up removes nothing";
    EXPECT_EQ(text_of(sign_in(email, kOwner).json(), "msg"), "Email not confirmed")
        << "and leaves the owner's password the account's";
    EXPECT_EQ(text_of(sign_in(email, kStranger).json(), "msg"), "Invalid login credentials");

    if (proof == "reset") {
      ASSERT_EQ(call(verb::post, "/auth/v1/recover", R"({"email":")" + email + R"("})").status,
                200u);
      const std::string token =
          owner_value(database_,
                      "select payload->>'token' from auth.mail_outbox where kind = 'recovery' and "
                      "recipient = $1",
                      {email});
      auto pressed = send(server_->port(), verb::post, "/account/confirm", "token=" + token,
                          {{"content-type", "application/x-www-form-urlencoded"}});
      ASSERT_EQ(pressed.status, 303u);
      const std::string location = pressed.headers["Location"];
      const auto from = location.find("#access_token=") + std::string("#access_token=").size();
      const std::string recovery = location.substr(from, location.find('&', from) - from);
      auto reset = call(verb::put, "/auth/v1/user",
                        json::serialize(json::object{{"password", kOwner}}), recovery);
      ASSERT_EQ(reset.status, 200u) << reset.body;
      EXPECT_EQ(reset.json().at("removed").as_int64(), 2) << "the colleague and the invitation";
    } else {
      // The link the stranger's sign-up sent, followed by the mailbox's owner.
      const std::string link = owner_value(
          database_,
          "select payload->>'token' from auth.mail_outbox where kind = 'signup_confirmation' "
          "and recipient = $1 and status = 'pending' order by id desc limit 1",
          {email});
      auto confirmed = confirm(link, kOwner);
      ASSERT_EQ(confirmed.status, 200u) << confirmed.body;
      EXPECT_NE(confirmed.body.find("invite them again"), std::string::npos) << confirmed.body;
    }

    EXPECT_EQ(holdings(), "1|1|1|0|0");
    EXPECT_EQ(call(verb::get, "/auth/v1/user", "", access).status, 403u)
        << "the session from before the proof ended";
    EXPECT_EQ(sign_in(email, kStranger).status, 400u);
    auto signed_in = sign_in(email, kOwner);
    ASSERT_EQ(signed_in.status, 200u) << signed_in.body;
    const std::string owner_access = text_of(signed_in.json(), "access_token");
    auto memberships = rpc(owner_access, "list_my_organisations", {});
    ASSERT_EQ(memberships.json().as_array().size(), 1u);
    EXPECT_EQ(text_of(memberships.json().as_array().at(0), "role"), "owner");
    auto programmes =
        call(verb::get, "/rest/v1/programmes?organisation_id=eq." + workspace, "", owner_access);
    ASSERT_EQ(programmes.status, 200u);
    EXPECT_EQ(programmes.json().as_array().size(), 1u);
  }
}

// In test mode an unconfirmed account holds a session and its own workspace, but invites nobody
// and its address is registered once. Its recovery link alone confirms nothing; the password set
// with it proves the address: every session ends, the workspace and programme stay, and only the
// new password signs in.
TEST_F(MailboxOwnerTest, RecoveryOfAnUnconfirmedAccountEndsEverySessionAndKeepsItsWorkspace) {
  start_service(true);
  auto stranger = register_address("victim@example.org", kStranger);
  ASSERT_EQ(stranger.status, 200u);
  const std::string access = text_of(stranger.json(), "access_token");
  const std::string workspace = workspace_of(access);
  auto uploaded = upload_programme(access, workspace);
  ASSERT_EQ(uploaded.status, 201u) << uploaded.body;
  EXPECT_EQ(rpc(access, "create_organisation_invitation",
                {{"target_organisation", workspace},
                 {"invitee_email", "friend@example.org"},
                 {"invitee_role", "admin"}})
                .status,
            403u)
      << "an unproved account invites nobody";
  EXPECT_EQ(register_address("victim@example.org", kOwner).status, 422u)
      << "test mode: a registered address is never signed up twice";

  ASSERT_EQ(call(verb::post, "/auth/v1/recover", R"({"email":"victim@example.org"})").status, 200u);
  const std::string token = owner_value(
      database_, "select payload->>'token' from auth.mail_outbox where kind = 'recovery'");
  auto pressed = send(server_->port(), verb::post, "/account/confirm", "token=" + token,
                      {{"content-type", "application/x-www-form-urlencoded"}});
  ASSERT_EQ(pressed.status, 303u);
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from auth.users where email_confirmed_at is "
                        "not null and email = 'victim@example.org'"),
            "0")
      << "following the link alone confirms nothing";
  const std::string location = pressed.headers["Location"];
  const auto from = location.find("#access_token=") + std::string("#access_token=").size();
  const std::string recovery = location.substr(from, location.find('&', from) - from);
  ASSERT_EQ(call(verb::put, "/auth/v1/user", R"({"password":"owner password"})", recovery).status,
            200u);

  EXPECT_EQ(call(verb::get, "/auth/v1/user", "", access).status, 403u);
  EXPECT_EQ(owner_value(database_, "select count(*) from app.organisations"), "1");
  EXPECT_EQ(owner_value(database_, "select count(*) from app.programmes"), "1");
  auto signed_in = sign_in("victim@example.org", kOwner);
  ASSERT_EQ(signed_in.status, 200u);
  EXPECT_EQ(rpc(text_of(signed_in.json(), "access_token"), "list_my_organisations", {})
                .json()
                .as_array()
                .size(),
            1u);
  EXPECT_EQ(sign_in("victim@example.org", kStranger).status, 400u);
}

TEST_F(MailboxOwnerTest, OutsideTestModeNoTokensExistBeforeTheProof) {
  start_service(true);
  auto early = register_address("ruth@example.org", "correct horse");
  ASSERT_EQ(early.status, 200u);
  const std::string refresh = text_of(early.json(), "refresh_token");

  // The same database outside test mode: the session opened before the proof is not renewed,
  // and neither sign-in nor sign-up opens one.
  start_service(false);
  auto renewed = call(verb::post, "/auth/v1/token?grant_type=refresh_token",
                      R"({"refresh_token":")" + refresh + "\"}");
  EXPECT_EQ(renewed.status, 400u);
  EXPECT_EQ(text_of(renewed.json(), "msg"), "Email not confirmed");
  auto signed_in = sign_in("ruth@example.org", "correct horse");
  EXPECT_EQ(signed_in.status, 400u);
  EXPECT_EQ(text_of(signed_in.json(), "msg"), "Email not confirmed");
  auto fresh = register_address("anna@example.org", "correct horse");
  ASSERT_EQ(fresh.status, 200u);
  EXPECT_FALSE(fresh.json().as_object().contains("access_token"));
  EXPECT_EQ(owner_value(database_,
                        "select count(*) from auth.sessions s join auth.users u on "
                        "u.id = s.user_id where u.email = 'anna@example.org'"),
            "0");
}

// The API's verify takes sign-up links only, with the password as the page asks; any other link
// it is given stays as it was.
TEST_F(MailboxOwnerTest, VerifyConfirmsASignUpLinkWithItsPasswordAndLeavesOtherLinksUsable) {
  ASSERT_EQ(register_address("ruth@example.org", "correct horse").status, 200u);
  const std::string signup = owner_value(
      database_,
      "select payload->>'token' from auth.mail_outbox where kind = 'signup_confirmation'");
  ASSERT_EQ(call(verb::post, "/auth/v1/recover", R"({"email":"ruth@example.org"})").status, 200u);
  const std::string recovery = owner_value(
      database_, "select payload->>'token' from auth.mail_outbox where kind = 'recovery'");
  const auto verify = [&](const std::string& token, const std::string& password) {
    return call(verb::post, "/auth/v1/verify",
                json::serialize(
                    json::object{{"type", "signup"}, {"token", token}, {"password", password}}));
  };
  EXPECT_EQ(verify(recovery, "correct horse").status, 400u);
  EXPECT_EQ(verify(signup, "wrong horse").status, 400u);
  EXPECT_EQ(call(verb::post, "/auth/v1/verify",
                 R"({"type":"recovery","token":")" + recovery + R"(","password":"x"})")
                .status,
            400u);
  EXPECT_EQ(call(verb::post, "/auth/v1/verify",
                 R"({"token":")" + signup + R"(","password":"correct horse"})")
                .status,
            400u)
      << "a request that does not say it is for a sign-up";
  EXPECT_EQ(verify(signup, "correct horse").status, 200u);
  EXPECT_EQ(verify(signup, "correct horse").status, 400u) << "once";
  // The recovery link still works where it belongs.
  EXPECT_EQ(send(server_->port(), verb::post, "/account/confirm", "token=" + recovery,
                 {{"content-type", "application/x-www-form-urlencoded"}})
                .status,
            303u);
}

// Tries on a link count per link and client (and, as every guess, per client): one client
// guessing on it is stopped, while the owner's sign-in and the owner's own try on the link,
// from another client, are not held back by it.
TEST_F(MailboxOwnerTest, PasswordsTriedOnTheLinkCountPerLinkAndClient) {
  ASSERT_EQ(register_address("ruth@example.org", "correct horse").status, 200u);
  const std::string token = owner_value(
      database_,
      "select payload->>'token' from auth.mail_outbox where kind = 'signup_confirmation'");
  const auto confirm_from = [&](const std::string& password, const std::string& source) {
    std::string form = "token=" + token + "&password=";
    for (const char c : password) form += c == ' ' ? '+' : c;
    return send(server_->port(), verb::post, "/account/confirm", form,
                {{"content-type", "application/x-www-form-urlencoded"}}, source);
  };
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(confirm_from("guess " + std::to_string(i), "127.0.0.9").status, 400u) << i;
  }
  auto throttled = confirm_from("correct horse", "127.0.0.9");
  EXPECT_EQ(throttled.status, 429u);
  EXPECT_NE(throttled.body.find("Too many sign-in attempts"), std::string::npos);
  EXPECT_EQ(text_of(sign_in("ruth@example.org", "correct horse").json(), "msg"),
            "Email not confirmed")
      << "the owner's sign-in is checked as ever";
  EXPECT_EQ(confirm(token, "correct horse").status, 200u) << "the owner's client confirms at once";
}

}  // namespace
}  // namespace koravent::accounts::testing
