#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/clock.h"
#include "services/accounts/database/pg_pool.h"
#include "services/accounts/mail/mail_settings.h"
#include "services/accounts/mail/mail_texts.h"
#include "services/accounts/mail/mail_transport.h"

namespace koravent::accounts {

// Sends the outbox from a thread of its own, never on a request's path. Each mail is taken with
// a short lease in a transaction that commits at once (other senders skip it meanwhile), handed
// to the transport holding no database lock, and then its result recorded: sent (its token
// dropped), due again after a doubling delay, or failed. A result the database does not take is
// kept and recorded before anything else is sent, so it never makes a mail go again.
class MailSender {
 public:
  MailSender(MailSettings settings, std::unique_ptr<MailTransport> transport,
             std::shared_ptr<PgPool> pool, SystemClock clock, std::string public_url);
  ~MailSender();

  void start();
  void stop();

  enum class Pass { idle, handled, database_trouble };
  // Records a result still owed, then takes and handles one due mail.
  Pass send_one();

 private:
  // A delivery's result, as the statement that records it, and the log line that says so once
  // it is recorded (none for a result whose line went out with the delivery).
  struct Result {
    std::string sql;
    SqlParams params;
    std::string recorded_line;
  };

  void run();
  Result result_of(const OutboxMail& mail, const DeliveryOutcome& outcome);
  bool record(const Result& result);
  void note_held_server(const std::string& reason);

  MailSettings settings_;
  std::unique_ptr<MailTransport> transport_;
  std::shared_ptr<PgPool> pool_;
  SystemClock clock_;
  std::string public_url_;
  std::optional<Result> unrecorded_;  // only the sender's thread touches it
  std::optional<std::chrono::system_clock::time_point> held_noticed_at_;
  // When the server last took a mail: a server that takes others refuses a recipient for the
  // recipient's own sake. Known since the sender started.
  std::optional<std::chrono::system_clock::time_point> took_mail_at_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace koravent::accounts
