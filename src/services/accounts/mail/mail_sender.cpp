/*
 * Drains the mail outbox on one background thread. Each pass of send_one records a result still
 * owed, claims a due row, composes and delivers it, and lets result_of turn the outcome into the
 * statement that record then runs. run repeats passes while there is work and sleeps when there is
 * none or the database fails. mutex_ guards only stopping_; the other changing state belongs to
 * the thread that calls send_one, so send_one must not be called while the thread runs.
 */
#include "services/accounts/mail/mail_sender.h"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "services/accounts/auth/auth_call.h"
#include "services/accounts/auth/session_tokens.h"

namespace koravent::accounts {

namespace {

// The time-out of each of the sender's statements.
constexpr std::chrono::milliseconds kStatementTimeout{5000};

// UTC with the largest unit first, as in 20300131-235959, so file names sort by time whatever the
// machine's time zone.
std::string file_stamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// Splits at the last "@", because a quoted local part may hold one itself.
std::string domain_of(const std::string& address) {
  const auto at = address.rfind('@');
  return at == std::string::npos ? "koravent.invalid" : address.substr(at + 1);
}

void log_line(const std::string& text) {
  std::cerr << "koravent-accounts: " << text << std::endl;
}

std::string label_of(const OutboxMail& mail) {
  return "mail " + std::to_string(mail.id) + " (" + mail.kind + ")";
}

}  // namespace

MailSender::MailSender(MailSettings settings, std::unique_ptr<MailTransport> transport,
                       std::shared_ptr<PgPool> pool, SystemClock clock, std::string public_url)
    : settings_(std::move(settings)),
      transport_(std::move(transport)),
      pool_(std::move(pool)),
      clock_(std::move(clock)),
      public_url_(std::move(public_url)) {}

MailSender::~MailSender() {
  stop();
}

// Call it only while no sender thread is running: assigning to a joinable std::thread terminates
// the process.
void MailSender::start() {
  thread_ = std::thread([this] { run(); });
}

void MailSender::stop() {
  {
    // Set under the lock, so the flag cannot change between run's check of it and its wait, where
    // the notification would be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Cancel before the join, or the join would wait for a delivery under way to finish by itself. A
  // second call finds nothing to join, so the destructor may follow an explicit stop.
  if (transport_) transport_->cancel();
  if (thread_.joinable()) thread_.join();
}

void MailSender::run() {
  // An exception that left the thread's function would terminate the whole process; caught here,
  // it ends only the sender.
  try {
    for (;;) {
      Pass pass = Pass::handled;
      while (pass == Pass::handled) {
        {
          std::lock_guard lock(mutex_);
          if (stopping_) return;
        }
        pass = send_one();
      }
      // After database trouble the pause is at least 5 s: a poll of 1 s becomes 5 s, a poll of 10
      // s stays 10 s.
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

// The result's line is logged only after the statement succeeded, so a result that has to be
// recorded again is not announced twice.
bool MailSender::record(const Result& result) {
  auto recorded = auth_call(*pool_, clock_(), kStatementTimeout, result.sql, result.params);
  if (!recorded.ok()) {
    log_line("the mail sender could not record a result: " + recorded.error().message);
    return false;
  }
  if (!result.recorded_line.empty()) log_line(result.recorded_line);
  return true;
}

// Every waiting mail would repeat the same complaint, so it is logged at most once per
// held_notice_every.
void MailSender::note_held_server(const std::string& reason) {
  const auto now = clock_();
  if (held_noticed_at_ && now - *held_noticed_at_ < settings_.held_notice_every) return;
  held_noticed_at_ = now;
  log_line("the mail server refuses our mail for its own configuration (" + reason +
           "); mail waits until the server or --smtp-url, --smtp-user and --mail-from are "
           "mended");
}

// Picks the statement for an outcome. A null time in mail_not_sent means the mail has failed, a
// timestamp is when it is due again. Failures and retries are logged right here and leave
// recorded_line empty.
MailSender::Result MailSender::result_of(const OutboxMail& mail, const DeliveryOutcome& outcome) {
  const std::string id = std::to_string(mail.id);
  const std::string label = label_of(mail);
  const std::string& lease = mail.lease;
  const Result failed{"select auth.mail_not_sent($1, $2::uuid, null)", {id, lease}};
  switch (outcome.delivery) {
    case Delivery::sent:
      return {"select auth.mail_sent($1, $2::uuid)", {id, lease}, label + " sent"};
    case Delivery::refused:
      log_line(label + " failed: " + outcome.reason);
      return failed;
    case Delivery::retry:
    case Delivery::held:
      break;
  }
  // Refused while the server takes other mail: this recipient's trouble, tried a few times.
  const bool recipient_refused = outcome.at_recipient && took_mail_at_ &&
                                 clock_() - *took_mail_at_ <= settings_.took_others_within;
  // attempts counts the try just made, so with recipient_tries at 3 the third refusal is final.
  if (recipient_refused && mail.attempts >= settings_.recipient_tries) {
    log_line(label +
             " failed: the server refuses its recipient and takes others' mail: " + outcome.reason);
    return failed;
  }
  // With the defaults the first try is followed by 2 s, the second by 4 s and the eleventh by 2048
  // s; the twelfth would give 4096 s and is cut to 3600 s. The clamp keeps the shift valid for 0
  // attempts and for very many.
  const auto delay = std::min<std::chrono::seconds>(
      settings_.first_retry * (1LL << std::clamp(mail.attempts - 1, 0, 20)),
      settings_.longest_retry);
  // Counts the coming delay too: a mail that would be past keep_trying at its next try fails now
  // instead of waiting for it.
  if (std::chrono::seconds(mail.age_seconds) + delay > settings_.keep_trying) {
    log_line(label + " failed: not sent within " +
             std::to_string(settings_.keep_trying.count() / 3600) + " hours: " + outcome.reason);
    return failed;
  }
  if (outcome.delivery == Delivery::held && !recipient_refused) {
    note_held_server(outcome.reason);
  } else {
    log_line(label + " not sent, next try in " + std::to_string(delay.count()) +
             " s: " + outcome.reason);
  }
  return {"select auth.mail_not_sent($1, $2::uuid, $3::timestamptz)",
          {id, lease, timestamp_text(clock_() + delay)}};
}

MailSender::Pass MailSender::send_one() {
  // Comes before any new claim: the mail behind an owed result may already be delivered, and
  // claiming it again would send it twice.
  if (unrecorded_) {
    if (!record(*unrecorded_)) return Pass::database_trouble;
    unrecorded_.reset();
  }
  const std::string lease = std::to_string(settings_.lease.count()) + " seconds";
  auto claimed = auth_call(*pool_, clock_(), kStatementTimeout,
                           "select auth.claim_due_mail($1::interval)::text", {lease});
  if (!claimed.ok()) {
    log_line("the mail sender could not use the database: " + claimed.error().message);
    return Pass::database_trouble;
  }
  if (claimed.value().empty()) return Pass::idle;
  const auto mail = read_outbox_mail(claimed.value());
  if (!mail) {
    log_line("the mail sender could not read an outbox row");
    return Pass::handled;  // its lease runs out; taken twice more, it fails
  }
  // Such a row comes without a lease, so there is nothing to record a result under.
  if (mail->abandoned) {
    log_line(label_of(*mail) +
             " failed: taken twice before without a result, so perhaps sent; not sent again");
    return Pass::handled;
  }

  // Delivered in no transaction: the row is only leased, so a sign-up never waits on it.
  DeliveryOutcome outcome{Delivery::refused, "nothing to send for this row"};
  // A row that yields no message keeps the refused outcome above and so fails at once, without
  // retries.
  if (const auto message = compose_mail(*mail, public_url_)) {
    const auto now = clock_();
    const std::string from_address = envelope_address(settings_.from);
    // The Message-ID joins the row id, a new token and the sender's domain, so each try gets its
    // own.
    const std::string text = rfc5322_message(
        *message, settings_.from, now,
        std::to_string(mail->id) + "." + new_opaque_token() + "@" + domain_of(from_address));
    outcome =
        transport_->deliver(from_address, message->to, text,
                            file_stamp(now) + "-" + std::to_string(mail->id) + "-" + mail->kind);
  }
  if (outcome.delivery == Delivery::sent) took_mail_at_ = clock_();
  Result result = result_of(*mail, outcome);
  if (!record(result)) {
    unrecorded_ = std::move(result);
    return Pass::database_trouble;
  }
  return Pass::handled;
}

}  // namespace koravent::accounts
