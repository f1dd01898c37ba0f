#pragma once

#include <string>
#include <string_view>

#include "services/accounts/mail/mail_transport.h"

namespace koravent::accounts {

// The part of an SMTP dialogue that says why a mail did not go: the last reply of 400 or more,
// its enhanced status code (RFC 3463) and the command it answered. Only verbs and codes are
// kept, never an address, a reply's text or a login.
class SmtpDialogue {
 public:
  // One command as sent ("RCPT TO:<…>"), and the server's reply lines as received.
  void sent(std::string_view command);
  void received(std::string_view lines);

  bool refused() const { return code_ >= 400; }
  // What the refusal means for the mail: only a refusal of the recipient's address (RCPT
  // answered 5xx with a 5.1.x status, or 553) fails it; any other 5xx is the server's own
  // configuration (relay, TLS, login, sender), which a mail waits out; 4xx is worth another try.
  Delivery meaning() const;
  // RCPT was answered 5xx: whether for this recipient alone, only the server's answers to
  // others can tell (see MailSender).
  bool refused_recipient() const { return answered_ == "RCPT" && code_ >= 500; }
  // "RCPT answered 550 5.1.1", for the log.
  std::string reason() const;

 private:
  std::string command_;   // verb of the last command sent
  std::string answered_;  // verb of the command the refusal answered
  int code_ = 0;
  std::string enhanced_;
};

}  // namespace koravent::accounts
