#pragma once

#include <optional>
#include <string>

#include "services/accounts/mail/mail_message.h"

namespace koravent::accounts {

// A claimed outbox row as the sender sees it: {id, lease, kind, recipient, payload, attempts,
// age_seconds, invited_by, expires_at}, or {id, kind, abandoned}: the JSON of
// auth.claim_due_mail().
struct OutboxMail {
  long long id = 0;
  std::string lease;  // what its result is recorded under
  std::string kind;
  bool abandoned = false;  // taken twice before without a result: not tried again
  std::string recipient;
  std::string token;              // sign-up confirmation and recovery
  std::string organisation_name;  // invitation
  std::string role;
  std::string invited_by;
  std::string expires_at;     // invitation, ISO 8601 from the database
  int attempts = 0;           // tries so far, this one included
  long long age_seconds = 0;  // since the row was queued
};

std::optional<OutboxMail> read_outbox_mail(const std::string& claimed_json);

// The page a mailed link opens, built from the service's public address only.
std::string link_address(const std::string& public_url, const std::string& token);

// The mail for the row; none for a kind the service does not know or a row without its token.
std::optional<MailMessage> compose_mail(const OutboxMail& mail, const std::string& public_url);

}  // namespace koravent::accounts
