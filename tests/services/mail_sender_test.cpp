// The outbox leaving the service: framing, the folder transport, retries and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts_fixture.h"
#include "services/accounts/mail_message.h"
#include "services/accounts/mail_sender.h"
#include "services/accounts/mail_texts.h"

namespace koravent::accounts::testing {
namespace {

namespace fs = std::filesystem;

// The subject carries a line break followed by a Bcc line. The test passes only if no header line
// starts with Bcc and the subject goes out as a base64 encoded word, while the epoch as time gives
// a date that can be compared exactly.
TEST(MailMessage, HeadersCannotBeInjectedAndTheBodyEndsLinesInCrLf) {
  const std::string text = rfc5322_message(
      {"ruth@example.org", "Grace\r\nBcc: all@example.org Kirche ü", "line one\nline two\n"},
      "Koravent <mail@koravent.example>", std::chrono::system_clock::time_point{}, "1.ab@x");
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(text.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(text.find("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n"), std::string::npos);
  // The doubled line break is the blank line that ends the headers, so this checks both where the
  // body starts and that its bare line feeds became CRLF.
  EXPECT_NE(text.find("\r\n\r\nline one\r\nline two\r\n"), std::string::npos);
  // The address is taken from between the angle brackets, or used whole when there are none.
  EXPECT_EQ(envelope_address("Koravent <mail@koravent.example>"), "mail@koravent.example");
  EXPECT_EQ(envelope_address("mail@koravent.example"), "mail@koravent.example");
}

TEST(MailTexts, LinksComeFromThePublicAddressAndRowsWithoutTokensSendNothing) {
  OutboxMail mail;
  mail.kind = "recovery";
  mail.recipient = "ruth@example.org";
  mail.token = "abc_DEF-123";
  auto message = compose_mail(mail, "https://accounts.example/");
  ASSERT_TRUE(message);
  // The base address ends in a slash here and the link still has just one; the line feed in the
  // expected text shows that nothing follows the token.
  EXPECT_NE(message->text.find("https://accounts.example/account/confirm?token=abc_DEF-123\n"),
            std::string::npos);
  // A recovery mail is useless without its link, so an empty token gives no message.
  mail.token.clear();
  EXPECT_FALSE(compose_mail(mail, "https://accounts.example"));
  mail.kind = "organisation_invitation";
  mail.organisation_name = "Grace Church";
  mail.role = "planner";
  // The token is still empty, yet a message comes back: an invitation does not need one.
  message = compose_mail(mail, "https://accounts.example");
  ASSERT_TRUE(message);
  EXPECT_NE(message->text.find("\"Grace Church\" on Koravent as planner"), std::string::npos);
}

// A transport that fails as told, for the retry rules; the folder and SMTP transports are
// exercised for real elsewhere.
class ScriptedTransport : public MailTransport {
 public:
  // Delivery number n takes entry n of the script, counted from zero, and once the script is used
  // up each further delivery succeeds. Only successful ones are recorded.
  explicit ScriptedTransport(std::vector<Delivery> script) : script_(std::move(script)) {}
  DeliveryOutcome deliver(const std::string&, const std::string& to, const std::string& message,
                          const std::string&) override {
    const Delivery next = tries_ < script_.size() ? script_[tries_] : Delivery::sent;
    ++tries_;
    if (next == Delivery::sent) delivered_.push_back(to + "\n" + message);
    return {next, "scripted"};
  }
  // Tests change the script while the sender is in use. The try counter is not reset, so a new
  // script must still have entries for the tries already made.
  std::vector<Delivery> script_;
  std::size_t tries_ = 0;
  std::vector<std::string> delivered_;
};

class MailSenderTest : public AccountsServiceTest {
 protected:
  MailSettings mail_settings() {
    MailSettings settings;
    settings.directory = folder_.string();
    // Three tries let a test reach the final failure in a few passes.
    settings.most_attempts = 3;
    return settings;
  }

  // Each sender gets a connection pool of its own, but all of them work on the same outbox and
  // follow the test's clock.
  MailSender sender_with(std::unique_ptr<MailTransport> transport) {
    return MailSender(mail_settings(), std::move(transport),
                      std::make_shared<PgPool>(database_.service_url()), clock_.clock(),
                      "https://accounts.example");
  }

  // Describes the newest outbox row as status, attempts and whether its payload still has a token
  // key: "pending 1 t" is a row tried once that keeps its token. The last letter turns to f only
  // when the key itself is gone.
  std::string row_state() {
    return owner_value(database_,
                       "select status || ' ' || attempts || ' ' || "
                       "case when payload ? 'token' then 't' else 'f' end "
                       "from auth.mail_outbox order by id desc limit 1");
  }

  // Removing a folder that does not exist is no error, so tests that write no files can share
  // this.
  void TearDown() override { fs::remove_all(folder_); }

  // Process id and test name keep tests that run side by side out of each other's folder.
  fs::path folder_ =
      fs::temp_directory_path() / ("koravent-mail-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(MailSenderTest, TheFolderGetsOneWholeMailPerRowAndTheRowKeepsNoToken) {
  sign_up("ruth@example.org", "correct horse", false);
  auto transport = make_mail_transport(mail_settings());
  ASSERT_TRUE(transport.ok()) << transport.error();
  auto sender = sender_with(std::move(transport.value()));
  EXPECT_EQ(sender.send_one(), MailSender::Pass::handled);
  // The second pass finds nothing to do, so the sign-up queued one mail and a sent row is not
  // picked up again.
  EXPECT_EQ(sender.send_one(), MailSender::Pass::idle);
  EXPECT_EQ(row_state(), "sent 1 f");

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path());
  // Must hold before files[0] is read; it also shows that no partial or temporary file was left
  // beside the mail.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".eml");
  std::stringstream text;
  text << std::ifstream(files[0]).rdbuf();
  EXPECT_NE(text.str().find("To: ruth@example.org\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("https://accounts.example/account/confirm?token="), std::string::npos);
}

TEST_F(MailSenderTest, ATransientFailureIsTriedAgainLaterAndTheLastFailureIsFinal) {
  sign_up("ruth@example.org", "correct horse", false);
  auto owned = std::make_unique<ScriptedTransport>(
      std::vector<Delivery>{Delivery::retry, Delivery::retry, Delivery::sent});
  // The sender takes ownership in the next line; this pointer stays valid as long as the sender
  // lives.
  auto* transport = owned.get();
  auto sender = sender_with(std::move(owned));

  EXPECT_EQ(sender.send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "pending 1 t");
  EXPECT_EQ(sender.send_one(), MailSender::Pass::idle);  // waits for its first delay (2 s)
  // A row is due at exactly its delay, not only after it.
  clock_.advance(std::chrono::seconds(2));
  EXPECT_EQ(sender.send_one(), MailSender::Pass::handled);
  EXPECT_EQ(row_state(), "pending 2 t");
  // Three seconds fall short of the second delay of four; the one second added below completes it.
  clock_.advance(std::chrono::seconds(3));
  EXPECT_EQ(sender.send_one(), MailSender::Pass::idle);  // the delay doubled
  clock_.advance(std::chrono::seconds(1));
  EXPECT_EQ(sender.send_one(), MailSender::Pass::handled);
  // The successful try counts too, and the third is still within the limit of three.
  EXPECT_EQ(row_state(), "sent 3 f");
  EXPECT_EQ(transport->delivered_.size(), 1u);

  // Another mail that never goes through: failed after the third try, its token dropped.
  ASSERT_EQ(
      call(boost::beast::http::verb::post, "/auth/v1/recover", R"({"email":"ruth@example.org"})")
          .status,
      200u);
  // Three tries are already behind the transport, so the first three entries only fill used places
  // and the next deliveries read the three retries at positions 3 to 5.
  transport->script_ = {Delivery::sent,  Delivery::sent,  Delivery::sent,
                        Delivery::retry, Delivery::retry, Delivery::retry};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sender.send_one(), MailSender::Pass::handled);
    // Longer than both the 2 and the 4 second delay, so each pass finds the row due.
    clock_.advance(std::chrono::seconds(60));
  }
  EXPECT_EQ(row_state(), "failed 3 f");
  // A minute has passed since the last try, so it is the failed status and not a delay that keeps
  // the row from being taken.
  EXPECT_EQ(sender.send_one(), MailSender::Pass::idle);

  // A refusal for good is final at once.
  clock_.advance(std::chrono::seconds(61));
  ASSERT_EQ(
      call(boost::beast::http::verb::post, "/auth/v1/recover", R"({"email":"ruth@example.org"})")
          .status,
      200u);
  // Six tries are done and the script has six entries, so this one lands at position 6, the next
  // to be read.
  transport->script_.push_back(Delivery::refused);
  EXPECT_EQ(sender.send_one(), MailSender::Pass::handled);
  // One attempt was enough: a refusal drops the token and ends the row without using the tries
  // left.
  EXPECT_EQ(row_state(), "failed 1 f");
}

TEST_F(MailSenderTest, TwoSendersNeverSendOneMailTwice) {
  for (int i = 0; i < 6; ++i)
    sign_up("p" + std::to_string(i) + "@example.org", "correct horse", false);
  // An empty script makes every delivery succeed, so both senders simply drain the outbox.
  auto first_owned = std::make_unique<ScriptedTransport>(std::vector<Delivery>{});
  auto second_owned = std::make_unique<ScriptedTransport>(std::vector<Delivery>{});
  auto* first = first_owned.get();
  auto* second = second_owned.get();
  auto a = sender_with(std::move(first_owned));
  auto b = sender_with(std::move(second_owned));
  std::thread other([&] {
    while (b.send_one() == MailSender::Pass::handled) {
    }
  });
  while (a.send_one() == MailSender::Pass::handled) {
  }
  // The thread uses b and its transport by reference, so it has to end before the counts are read
  // and before they go out of scope.
  other.join();
  // A mail taken by both senders would make this seven while the table still showed six sent rows,
  // so both numbers are checked.
  EXPECT_EQ(first->delivered_.size() + second->delivered_.size(), 6u);
  EXPECT_EQ(owner_value(database_, "select count(*) from auth.mail_outbox where status = 'sent'"),
            "6");
}

}  // namespace
}  // namespace koravent::accounts::testing
