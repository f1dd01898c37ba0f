#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/clock.h"
#include "services/accounts/mail_settings.h"
#include "services/accounts/mail_transport.h"
#include "services/accounts/pg_pool.h"

namespace koravent::accounts {

// Sends the outbox from a thread of its own, never on a request's path. Each mail is claimed
// with its row locked (other service instances skip it), handed to the transport, and marked
// sent (its token dropped), due again after a doubling delay, or failed after the last try.
class MailSender {
 public:
  MailSender(MailSettings settings, std::unique_ptr<MailTransport> transport,
             std::shared_ptr<PgPool> pool, SystemClock clock, std::string public_url);
  ~MailSender();

  void start();
  void stop();

  enum class Pass { idle, handled, database_trouble };
  // Claims and handles one due mail.
  Pass send_one();

 private:
  void run();

  MailSettings settings_;
  std::unique_ptr<MailTransport> transport_;
  std::shared_ptr<PgPool> pool_;
  SystemClock clock_;
  std::string public_url_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace koravent::accounts
