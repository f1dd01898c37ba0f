// The outbox leaving the service: framing, the folder and SMTP transports, leases, retries and
// failures.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "services/accounts/accounts_fixture.h"
#include "services/accounts/database/request_transaction.h"
#include "services/accounts/mail/mail_message.h"
#include "services/accounts/mail/mail_sender.h"
#include "services/accounts/mail/mail_texts.h"
#include "services/accounts/mail/smtp_replies.h"
#include "services/accounts/smtp_test_server.h"

namespace koravent::accounts::testing {
namespace {

namespace fs = std::filesystem;
using boost::beast::http::verb;

TEST(MailMessage, HeadersCannotBeInjectedAndTheBodyEndsLinesInCrLf) {
  const std::string text = rfc5322_message(
      {"ruth@example.org", "Grace\r\nBcc: all@example.org Kirche ü\u2028Cc: x@example.org",
       "line one\nline two\n"},
      "Koravent <mail@koravent.example>", std::chrono::system_clock::time_point{}, "1.ab@x");
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(text.find("\u2028"), std::string::npos);
  EXPECT_NE(text.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(text.find("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\nline one\r\nline two\r\n"), std::string::npos);
  EXPECT_EQ(envelope_address("Koravent <mail@koravent.example>"), "mail@koravent.example");
  EXPECT_EQ(envelope_address("mail@koravent.example"), "mail@koravent.example");
}

TEST(MailTexts, LinksComeFromThePublicAddressAndRowsWithoutTokensSendNothing) {
  // Each linked mail: its link on a line of its own, and what the page it opens will ask for.
  struct Case {
    const char* kind;
    const char* says;
  } cases[] = {
      {"signup_confirmation", "enter the password you chose when you signed up"},
      {"recovery", "choose a new password"},
  };
  OutboxMail mail;
  mail.recipient = "ruth@example.org";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    mail.kind = c.kind;
    mail.token = "abc_DEF-123";
    auto message = compose_mail(mail, "https://accounts.example/");
    ASSERT_TRUE(message);
    EXPECT_NE(
        message->text.find(":\n\nhttps://accounts.example/account/confirm?token=abc_DEF-123\n"),
        std::string::npos);
    EXPECT_NE(message->text.find(c.says), std::string::npos);
    mail.token.clear();
    EXPECT_FALSE(compose_mail(mail, "https://accounts.example"));
  }
  mail.kind = "organisation_invitation";
  mail.organisation_name = "Grace Church";
  mail.role = "planner";
  const auto message = compose_mail(mail, "https://accounts.example");
  ASSERT_TRUE(message);
  EXPECT_NE(message->text.find("\"Grace Church\" on Koravent as planner"), std::string::npos);
}

// Why an SMTP server did not take a mail, from what it answered: only a refusal of the
// recipient's address fails the mail; the server's own configuration makes it wait.
TEST(SmtpDialogue, OnlyARefusedRecipientAddressFailsTheMail) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> exchange;  // command, reply lines
    Delivery meaning;
    const char* reason;
  } cases[] = {
      {"no such mailbox",
       {{"EHLO x", "250-hello\r\n250 SIZE\r\n"},
        {"MAIL FROM:<a@b.c>", "250 OK\r\n"},
        {"RCPT TO:<x@y.z>", "550 5.1.1 <x@y.z>: Recipient address rejected\r\n"},
        {"QUIT", "221 Bye\r\n"}},
       Delivery::refused,
       "SMTP: RCPT answered 550 5.1.1"},
      {"mailbox name not allowed",
       {{"RCPT TO:<x@y.z>", "553 sorry\r\n"}},
       Delivery::refused,
       "SMTP: RCPT answered 553"},
      {"relay denied",
       {{"RCPT TO:<x@y.z>", "554 5.7.1 Relay access denied\r\n"}},
       Delivery::held,
       "SMTP: RCPT answered 554 5.7.1"},
      {"policy without a status code",
       {{"RCPT TO:<x@y.z>", "550 no\r\n"}},
       Delivery::held,
       "SMTP: RCPT answered 550"},
      {"our sender refused",
       {{"MAIL FROM:<a@b.c>", "553 5.1.8 Sender domain\r\n"}},
       Delivery::held,
       "SMTP: MAIL answered 553 5.1.8"},
      {"login refused",
       {{"AUTH PLAIN c2VjcmV0", "535 5.7.8 Bad credentials\r\n"}},
       Delivery::held,
       "SMTP: AUTH answered 535 5.7.8"},
      {"TLS required",
       {{"MAIL FROM:<a@b.c>", "530 5.7.0 Must issue a STARTTLS first\r\n"}},
       Delivery::held,
       "SMTP: MAIL answered 530 5.7.0"},
      {"no service",
       {{"", "554 no SMTP service here\r\n"}},
       Delivery::held,
       "SMTP: the greeting answered 554"},
      {"busy mailbox",
       {{"RCPT TO:<x@y.z>", "450 4.2.1 try later\r\n"}},
       Delivery::retry,
       "SMTP: RCPT answered 450 4.2.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpDialogue dialogue;
    for (const auto& [command, reply] : c.exchange) {
      if (*command != '\0') dialogue.sent(command);
      dialogue.received(reply);
    }
    ASSERT_TRUE(dialogue.refused());
    EXPECT_EQ(dialogue.meaning(), c.meaning);
    EXPECT_EQ(dialogue.reason(), c.reason);
  }
  SmtpDialogue fine;
  fine.sent("EHLO x");
  fine.received("250 hello\r\n");
  EXPECT_FALSE(fine.refused());
}

// A transport that fails as told, for the delay rules; the folder and SMTP transports are
// exercised for real below.
class ScriptedTransport : public MailTransport {
 public:
  explicit ScriptedTransport(std::vector<Delivery> script) : script_(std::move(script)) {}
  DeliveryOutcome deliver(const std::string&, const std::string& to, const std::string& message,
                          const std::string&) override {
    const Delivery next = tries_ < script_.size() ? script_[tries_] : Delivery::sent;
    ++tries_;
    if (next == Delivery::sent) delivered_.push_back(to + "\n" + message);
    return {next, "scripted"};
  }
  std::vector<Delivery> script_;
  std::size_t tries_ = 0;
  std::vector<std::string> delivered_;
};

class MailSenderTest : public AccountsServiceTest {
 protected:
  MailSettings mail_settings() {
    MailSettings settings;
    settings.directory = folder_.string();
    return settings;
  }

  std::unique_ptr<MailSender> sender_with(std::unique_ptr<MailTransport> transport,
                                          MailSettings settings) {
    return std::make_unique<MailSender>(std::move(settings), std::move(transport),
                                        std::make_shared<PgPool>(database_.service_url()),
                                        clock_.clock(), "https://accounts.example");
  }
  std::unique_ptr<MailSender> sender_with(std::unique_ptr<MailTransport> transport) {
    return sender_with(std::move(transport), mail_settings());
  }
  std::unique_ptr<MailSender> folder_sender() {
    auto transport = make_mail_transport(mail_settings());
    EXPECT_TRUE(transport.ok()) << transport.error();
    return sender_with(std::move(transport.value()));
  }
  std::unique_ptr<MailSender> smtp_sender(const std::string& url) {
    MailSettings settings;
    settings.smtp = SmtpSettings{url, "", ""};
    auto transport = make_mail_transport(settings);
    EXPECT_TRUE(transport.ok()) << transport.error();
    return sender_with(std::move(transport.value()), settings);
  }

  // The service outside test mode, and the address signed up there: unconfirmed, its mail due.
  void sign_up_outside_test_mode(const std::string& email, const std::string& password) {
    auto settings = test_settings(clock_);
    settings.test_mode = false;
    settings.statement_timeout = std::chrono::milliseconds(2000);
    start(settings);
    ASSERT_EQ(sign_up_again(email, password).status, 200u);
  }
  Answer sign_up_again(const std::string& email, const std::string& password,
                       const std::string& source = "") {
    return call(verb::post, "/auth/v1/signup",
                R"({"email":")" + email + R"(","password":")" + password +
                    R"(","data":{"terms_version":"t","privacy_version":"p","consented_at":"c"}})",
                "", {}, source);
  }

  std::string row_state(const std::string& where = "true") {
    return owner_value(database_,
                       "select status || ' ' || attempts || ' ' || "
                       "case when payload ? 'token' then 't' else 'f' end "
                       "from auth.mail_outbox where " +
                           where + " order by id desc limit 1");
  }

  // Seconds from the test's clock until the newest row is due again.
  long long seconds_until_due() {
    return std::stoll(owner_value(
        database_,
        "select coalesce(ceil(extract(epoch from next_attempt_at - $1::timestamptz)), 0)::bigint "
        "from auth.mail_outbox order by id desc limit 1",
        {timestamp_text(clock_.now())}));
  }

  std::vector<fs::path> mail_files() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
      if (entry.path().extension() == ".eml") files.push_back(entry.path());
    }
    return files;
  }

  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_ =
      fs::temp_directory_path() / ("koravent-mail-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(MailSenderTest, TheFolderGetsOneWholeMailPerRowAndTheRowKeepsNoToken) {
  sign_up("ruth@example.org", "correct horse", false);
  auto sender = folder_sender();
  EXPECT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(sender->send_one(), MailSender::Pass::idle);
  EXPECT_EQ(row_state(), "sent 1 f");

  const auto files = mail_files();
  ASSERT_EQ(files.size(), 1u);
  std::stringstream text;
  text << std::ifstream(files[0]).rdbuf();
  EXPECT_NE(text.str().find("To: ruth@example.org\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("https://accounts.example/account/confirm?token="), std::string::npos);
}

TEST_F(MailSenderTest, ATransientFailureIsTriedAgainAfterADoublingDelay) {
  sign_up("ruth@example.org", "correct horse", false);
  auto owned = std::make_unique<ScriptedTransport>(
      std::vector<Delivery>{Delivery::retry, Delivery::retry, Delivery::sent});
  auto* transport = owned.get();
  auto sender = sender_with(std::move(owned));

  EXPECT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "pending 1 t");
  EXPECT_EQ(sender->send_one(), MailSender::Pass::idle);  // waits for its first delay (2 s)
  clock_.advance(std::chrono::seconds(2));
  EXPECT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "pending 2 t");
  clock_.advance(std::chrono::seconds(3));
  EXPECT_EQ(sender->send_one(), MailSender::Pass::idle);  // the delay doubled
  clock_.advance(std::chrono::seconds(1));
  EXPECT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "sent 3 f");
  EXPECT_EQ(transport->delivered_.size(), 1u);
}

// The mail server down for three days (nothing listens on its port): the mail waits, tried at
// least once an hour, and goes once the server is back. Past four days it fails.
TEST_F(MailSenderTest, MailWaitsThroughAThreeDayOutageAndFailsOnlyAfterFourDays) {
  unsigned short closed_port = 0;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closed_port = probe.local_endpoint().port();
  }
  auto sender = smtp_sender("smtp://127.0.0.1:" + std::to_string(closed_port));
  sign_up("ruth@example.org", "correct horse", false);
  const auto start = clock_.now();
  long long longest_wait = 0;
  int tries = 0;
  while (clock_.now() - start < std::chrono::hours(72) && tries < 200) {
    ASSERT_EQ(sender->send_one(), MailSender::Pass::handled);
    ++tries;
    const long long wait = seconds_until_due();
    longest_wait = std::max(longest_wait, wait);
    clock_.advance(std::chrono::seconds(wait));
  }
  EXPECT_GE(clock_.now() - start, std::chrono::hours(72));
  EXPECT_EQ(row_state().substr(0, 7), "pending");
  EXPECT_LE(longest_wait, 3600);
  EXPECT_GE(longest_wait, 3000) << "the delay grows to about an hour";

  clock_.advance(std::chrono::hours(25));
  ASSERT_EQ(sender->send_one(), MailSender::Pass::handled);
  const std::string failed = row_state();
  EXPECT_EQ(failed.substr(0, 7), "failed ");
  EXPECT_EQ(failed.back(), 'f') << "no token kept";
}

// Against a real SMTP server: a mail it takes is sent; one whose recipient it refuses as no such
// mailbox (5.1.1) fails at once; one whose recipient it refuses otherwise ("550 No such user
// here" without a status code, or 554) while it takes others' mail fails after three tries. A
// server that takes nobody's mail keeps every mail waiting for its configuration to be mended,
// and the log names the server's trouble once an hour, not once a try.
TEST_F(MailSenderTest, ARefusedRecipientFailsAndAServersConfigurationKeepsMailWaiting) {
  {
    SmtpTestServer smtp;
    auto sender = smtp_sender(smtp.url());
    for (const char* who : {"ruth", "refused-anna", "nouser-dora", "norelay-bea"}) {
      sign_up(std::string(who) + "@example.org", "correct horse", false);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sender->send_one(), MailSender::Pass::handled);
    EXPECT_EQ(sender->send_one(), MailSender::Pass::idle);
    const auto mails = smtp.new_mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "ruth@example.org");
    EXPECT_EQ(row_state("recipient = 'ruth@example.org'"), "sent 1 f");
    EXPECT_EQ(row_state("recipient = 'refused-anna@example.org'"), "failed 1 f");
    EXPECT_EQ(row_state("recipient = 'nouser-dora@example.org'"), "pending 1 t");
    EXPECT_EQ(row_state("recipient = 'norelay-bea@example.org'"), "pending 1 t");
    for (int round = 0; round < 10; ++round) {
      clock_.advance(std::chrono::hours(1));
      while (sender->send_one() == MailSender::Pass::handled) {
      }
    }
    EXPECT_EQ(row_state("recipient = 'nouser-dora@example.org'"), "failed 3 f");
    EXPECT_EQ(row_state("recipient = 'norelay-bea@example.org'"), "failed 3 f");
    EXPECT_TRUE(smtp.new_mails().empty());
  }

  SmtpTestServer nobody(true);
  auto sender = smtp_sender(nobody.url());
  for (const char* who : {"erin", "fay"}) {
    sign_up(std::string(who) + "@example.org", "correct horse", false);
  }
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(sender->send_one(), MailSender::Pass::idle);
  EXPECT_EQ(row_state("recipient = 'erin@example.org'"), "pending 1 t");

  // An hour less a second of tries at growing delays: still the one line.
  const auto start = clock_.now();
  for (int i = 0; i < 100 && clock_.now() - start < std::chrono::seconds(3599); ++i) {
    clock_.advance(std::chrono::seconds(std::min<long long>(
        seconds_until_due(),
        3599 - std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - start).count())));
    while (sender->send_one() == MailSender::Pass::handled) {
    }
  }
  const std::string first_hour = ::testing::internal::GetCapturedStderr();
  const auto notices = [](const std::string& log) {
    std::size_t count = 0;
    for (auto at = log.find("for its own configuration"); at != std::string::npos;
         at = log.find("for its own configuration", at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(notices(first_hour), 1u) << first_hour;
  EXPECT_EQ(first_hour.find("@example.org"), std::string::npos) << "no address in the log";
  EXPECT_EQ(row_state("recipient = 'erin@example.org'").substr(0, 8), "pending ");
  EXPECT_EQ(row_state("recipient = 'fay@example.org'").substr(0, 8), "pending ");

  ::testing::internal::CaptureStderr();
  clock_.advance(std::chrono::seconds(3600));
  while (sender->send_one() == MailSender::Pass::handled) {
  }
  EXPECT_EQ(notices(::testing::internal::GetCapturedStderr()), 1u);
  EXPECT_TRUE(nobody.new_mails().empty());
}

// A mail server that accepts the connection and then says nothing holds the delivery; the
// same address signing up again is answered meanwhile, and its new link goes in a mail of its
// own a minute after the held one, never in the held one's retry.
TEST_F(MailSenderTest, ADeliveryInProgressDoesNotHoldUpASignUpOfTheSameAddress) {
  sign_up_outside_test_mode("ruth@example.org", "first password");
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  auto sender = smtp_sender("smtp://127.0.0.1:" + std::to_string(silent.local_endpoint().port()));

  auto delivery = std::async(std::launch::async, [&] { return sender->send_one(); });
  // Once the sender has connected, it is in the middle of its delivery.
  boost::asio::ip::tcp::socket held(io);
  silent.non_blocking(true);
  boost::system::error_code error = boost::asio::error::would_block;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (error == boost::asio::error::would_block && std::chrono::steady_clock::now() < deadline) {
    silent.accept(held, error);
    if (error == boost::asio::error::would_block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_FALSE(error) << "the sender never connected";

  auto again = sign_up_again("ruth@example.org", "second password");
  EXPECT_EQ(again.status, 200u) << again.body;
  EXPECT_EQ(delivery.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "answered while the delivery was still held";

  held.close();
  EXPECT_EQ(delivery.get(), MailSender::Pass::handled);
  EXPECT_EQ(owner_value(database_,
                        "select string_agg(status || ' ' || (payload ? 'token')::text || ' ' || "
                        "coalesce(extract(epoch from next_attempt_at - created_at)::int, -1), ',' "
                        "order by id) from auth.mail_outbox"),
            "void false 0,pending true 60");
}

// "Sent" cannot be recorded (the database refuses it): the mail is not sent again while the
// sender lives, and a sender that dies each time after its delivery sends a mail at most twice.
TEST_F(MailSenderTest, AResultTheDatabaseRefusesNeverMakesAMailGoAgainAndAgain) {
  const auto refuse_sent = [&] {
    owner_value(database_,
                "create function auth.refuse_sent() returns trigger language plpgsql as $$ "
                "begin if new.status = 'sent' then raise exception 'disk full'; end if; "
                "return new; end $$");
    owner_value(database_,
                "create trigger refuse_sent before update on auth.mail_outbox for each row "
                "execute function auth.refuse_sent()");
  };
  const auto allow_sent = [&] {
    owner_value(database_, "drop trigger refuse_sent on auth.mail_outbox");
    owner_value(database_, "drop function auth.refuse_sent()");
  };
  sign_up("ruth@example.org", "correct horse", false);
  refuse_sent();
  auto sender = folder_sender();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sender->send_one(), MailSender::Pass::database_trouble) << i;
    clock_.advance(std::chrono::minutes(11));  // past any lease
  }
  EXPECT_EQ(mail_files().size(), 1u);
  allow_sent();
  EXPECT_EQ(sender->send_one(), MailSender::Pass::idle);
  EXPECT_EQ(row_state(), "sent 1 f");
  sender.reset();

  // Senders that die after each delivery, before the result is in.
  sign_up("anna@example.org", "correct horse", false);
  refuse_sent();
  for (int life = 0; life < 4; ++life) {
    auto mortal = folder_sender();
    mortal->send_one();
    clock_.advance(std::chrono::minutes(11));
  }
  EXPECT_EQ(mail_files().size(), 3u) << "anna's mail went twice at most";
  allow_sent();
  EXPECT_EQ(row_state("recipient = 'anna@example.org'"), "failed 2 f");
}

TEST_F(MailSenderTest, TwoSendersNeverSendOneMailTwice) {
  for (int i = 0; i < 6; ++i)
    sign_up("p" + std::to_string(i) + "@example.org", "correct horse", false);
  auto first_owned = std::make_unique<ScriptedTransport>(std::vector<Delivery>{});
  auto second_owned = std::make_unique<ScriptedTransport>(std::vector<Delivery>{});
  auto* first = first_owned.get();
  auto* second = second_owned.get();
  auto a = sender_with(std::move(first_owned));
  auto b = sender_with(std::move(second_owned));
  std::thread other([&] {
    while (b->send_one() == MailSender::Pass::handled) {
    }
  });
  while (a->send_one() == MailSender::Pass::handled) {
  }
  other.join();
  EXPECT_EQ(first->delivered_.size() + second->delivered_.size(), 6u);
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.mail_outbox where status = 'sent'"),
            "6");
}

// A transport that runs the test's step while it "delivers" (as a slow server would take that
// long), then reports the mail sent.
class SlowTransport : public MailTransport {
 public:
  explicit SlowTransport(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
  DeliveryOutcome deliver(const std::string&, const std::string& to, const std::string& message,
                          const std::string&) override {
    if (meanwhile_) std::exchange(meanwhile_, nullptr)();
    delivered_.push_back(to + "\n" + message);
    return {Delivery::sent, {}};
  }
  std::function<void()> meanwhile_;
  std::vector<std::string> delivered_;
};

// A delivery that outlasts its lease: meanwhile the address signs up again and its waiting row
// takes the newer link. The late "sent" records nothing, so the row stays due with the newer
// link, and that mail goes too.
TEST_F(MailSenderTest, ALateResultNeverClosesARowThatTookANewerLink) {
  sign_up_outside_test_mode("ruth@example.org", "first password");
  auto owned = std::make_unique<SlowTransport>([&] {
    clock_.advance(std::chrono::minutes(11));  // past the sender's ten-minute lease
    ASSERT_EQ(sign_up_again("ruth@example.org", "second password", "127.0.0.2").status, 200u);
  });
  auto* transport = owned.get();
  auto sender = sender_with(std::move(owned));
  ASSERT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "pending 1 t") << "the row took the newer link and is still due";
  const std::string newer =
      owner_value(database_, "select payload->>'token' from auth.mail_outbox");
  clock_.advance(std::chrono::minutes(1));
  ASSERT_EQ(sender->send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "sent 2 f");
  ASSERT_EQ(transport->delivered_.size(), 2u);
  EXPECT_EQ(transport->delivered_[0].find(newer), std::string::npos);
  EXPECT_NE(transport->delivered_[1].find(newer), std::string::npos) << "the newer link went";
}

// A workspace name holds no line breaks or bidirectional controls: a rename to one is refused.
// A name that came another way (a mail queued by an earlier release) still stays on its line in
// an invitation mail, so it cannot write lines of its own into the mail.
TEST_F(MailSenderTest, AWorkspaceNameWithLineBreaksStaysOnItsLineInTheInvitation) {
  auto owner = sign_up("owner@example.org");
  const std::string token = text_of(owner, "access_token");
  auto ensured = call(verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", token);
  const std::string workspace = text_of(ensured.json().as_array().at(0), "organisation_id");
  const std::string hostile =
      R"(Grace\r\nBcc: all@example.org\n\nClick https://evil.example\u2028.)";
  for (const std::string& name : {hostile, std::string(R"(Grace \u202eChurch)")}) {
    auto renamed =
        call(verb::patch, "/rest/v1/organisations?id=eq." + workspace,
             R"({"name":")" + name + R"("})", token, {{"prefer", "return=representation"}});
    EXPECT_EQ(renamed.status, 400u) << renamed.body;
  }
  EXPECT_EQ(owner_value(database_, "select name from app.organisations"),
            text_of(ensured.json().as_array().at(0), "organisation_name"));
  ASSERT_EQ(call(verb::post, "/rest/v1/rpc/create_organisation_invitation",
                 R"({"target_organisation":")" + workspace +
                     R"(","invitee_email":"ruth@example.org","invitee_role":"viewer"})",
                 token)
                .status,
            200u);
  owner_value(database_, "delete from auth.mail_outbox where kind <> 'organisation_invitation'");
  owner_value(database_,
              "update auth.mail_outbox set payload = jsonb_set(payload, '{organisation_name}', "
              "$1::jsonb)",
              {"\"" + hostile + "\""});
  auto sender = folder_sender();
  ASSERT_EQ(sender->send_one(), MailSender::Pass::handled);
  const auto files = mail_files();
  ASSERT_EQ(files.size(), 1u);
  std::stringstream text;
  text << std::ifstream(files[0]).rdbuf();
  const std::string mail = text.str();
  EXPECT_EQ(mail.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(mail.find("\r\nClick"), std::string::npos);
  EXPECT_NE(mail.find("\"GraceBcc: all@example.orgClick https://evil.example.\""),
            std::string::npos)
      << mail;
}

}  // namespace
}  // namespace koravent::accounts::testing
