/*
 * Runs a background thread that works through the mail outbox, one mail per database transaction.
 * run() calls send_one() again and again while there is mail, then waits for the poll interval or
 * for stop(). send_one() claims a due row, composes and delivers the message and records the
 * outcome before the transaction ends. The mutex guards only the stop flag, so it is not held
 * during a delivery.
 */
#include "services/accounts/mail_sender.h"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "services/accounts/mail_texts.h"
#include "services/accounts/request_transaction.h"
#include "services/accounts/session_tokens.h"

namespace koravent::accounts {

namespace {

// UTC through the reentrant gmtime_r, since this runs off the main thread. The result is 15
// characters (eight digits, a hyphen, six digits), so names that start with it sort by time.
std::string file_stamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// Searches from the right, because a quoted local part may itself hold an @. An address without
// one gets a name under the reserved .invalid domain, which can belong to nobody.
std::string domain_of(const std::string& address) {
  const auto at = address.rfind('@');
  return at == std::string::npos ? "koravent.invalid" : address.substr(at + 1);
}

void log_line(const std::string& text) {
  std::cerr << "koravent-accounts: " << text << std::endl;
}

}  // namespace

MailSender::MailSender(MailSettings settings, std::unique_ptr<MailTransport> transport,
                       std::shared_ptr<PgPool> pool, SystemClock clock, std::string public_url)
    : settings_(std::move(settings)),
      transport_(std::move(transport)),
      pool_(std::move(pool)),
      clock_(std::move(clock)),
      public_url_(std::move(public_url)) {}

// A std::thread destroyed while still joinable ends the process, so the thread must be joined
// before the members go.
MailSender::~MailSender() {
  stop();
}

void MailSender::start() {
  thread_ = std::thread([this] { run(); });
}

// The flag is set under the mutex so that run() cannot miss the wake-up between testing it and
// going to sleep. The cancel comes before the join, because the join waits for any delivery under
// way. The joinable test lets stop() run without a start() and again from the destructor.
void MailSender::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (transport_) transport_->cancel();
  if (thread_.joinable()) thread_.join();
}

void MailSender::run() {
  try {
    for (;;) {
      Pass pass = Pass::handled;
      // A handled mail leads straight to the next claim, so a backlog is drained without pauses;
      // the flag is read between mails.
      while (pass == Pass::handled) {
        {
          std::lock_guard lock(mutex_);
          if (stopping_) return;
        }
        pass = send_one();
      }
      // After database trouble the wait is at least 5 s: a poll of 1 s becomes 5 s, while a poll
      // of 30 s stays 30 s.
      const auto pause =
          pass == Pass::database_trouble
              ? std::max<std::chrono::milliseconds>(settings_.poll, std::chrono::seconds(5))
              : settings_.poll;
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, pause, [this] { return stopping_; })) return;
    }
  } catch (const std::exception& failure) {
    log_line(std::string("the mail sender stopped: ") + failure.what());
  }
}

MailSender::Pass MailSender::send_one() {
  bool claimed = false;
  const RequestContext context{RequestRole::auth, std::nullopt, clock_(),
                               std::chrono::milliseconds(5000)};
  auto handled = in_request_transaction(
      *pool_, context, [&](PgConnection& connection) -> DbResult<std::string> {
        auto row = first_text(connection.run("select auth.claim_due_mail()::text"));
        if (!row.ok()) return row.error();
        if (row.value().empty()) return std::string();
        // Tells the caller a handled mail from an empty outbox, as both end without an error.
        claimed = true;
        const auto mail = read_outbox_mail(row.value());
        if (!mail) return DbError{"XX000", "an outbox row could not be read"};
        const std::string label = "mail " + std::to_string(mail->id) + " (" + mail->kind + ")";
        const auto message = compose_mail(*mail, public_url_);
        // Stands when compose_mail gives no message: the row then takes the last branch below and
        // is not tried again.
        DeliveryOutcome outcome{Delivery::refused, "nothing to send for this row"};
        if (message) {
          // Read once, so the message and the delivery's file stamp carry the same time.
          const auto now = clock_();
          const std::string from_address = envelope_address(settings_.from);
          const std::string text = rfc5322_message(
              *message, settings_.from, now,
              std::to_string(mail->id) + "." + new_opaque_token() + "@" + domain_of(from_address));
          outcome = transport_->deliver(
              from_address, message->to, text,
              file_stamp(now) + "-" + std::to_string(mail->id) + "-" + mail->kind);
        }
        // Counts this try too. With most_attempts at 5, a row with 4 earlier attempts gives 5,
        // which is not below 5, so a retry outcome becomes final.
        const int tries = mail->attempts + 1;
        DbResult<PgRows> marked = PgRows(nullptr);
        if (outcome.delivery == Delivery::sent) {
          marked = connection.run("select auth.mail_sent($1)", {std::to_string(mail->id)});
          log_line(label + " sent");
        } else if (outcome.delivery == Delivery::retry && tries < settings_.most_attempts) {
          // Doubles with each try: a first_retry of 60 s gives 60, 120, then 240 s, up to
          // longest_retry. The exponent stops at 20 to keep the shift and the product in bounds.
          const auto delay = std::min<std::chrono::seconds>(
              settings_.first_retry * (1LL << std::min(tries - 1, 20)), settings_.longest_retry);
          marked = connection.run("select auth.mail_not_sent($1, $2::timestamptz)",
                                  {std::to_string(mail->id), timestamp_text(clock_() + delay)});
          log_line(label + " not sent, next try in " + std::to_string(delay.count()) +
                   " s: " + outcome.reason);
        } else {
          marked =
              connection.run("select auth.mail_not_sent($1, null)", {std::to_string(mail->id)});
          log_line(label + " failed after " + std::to_string(tries) + " tries: " + outcome.reason);
        }
        if (!marked.ok()) return marked.error();
        return std::string("handled");
      });
  if (!handled.ok()) {
    log_line("the mail sender could not use the database: " + handled.error().message);
    return Pass::database_trouble;
  }
  return claimed ? Pass::handled : Pass::idle;
}

}  // namespace koravent::accounts
