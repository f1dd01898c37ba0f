#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace koravent::accounts {

// An SMTP server reached through libcurl: smtp://host:port (STARTTLS required unless the host
// is loopback) or smtps://host:port.
struct SmtpSettings {
  std::string url;
  std::string user;      // empty: no login
  std::string password;  // only from the environment or a file, never a flag
};

inline constexpr const char* kChooseOneMailTransport =
    "Choose one way to send mail: --smtp-url for a mail server, or --mail-dir for a folder of "
    ".eml files.";

inline constexpr const char* kDefaultMailFrom = "Koravent <no-reply@koravent.invalid>";

// How the outbox leaves the service: exactly one of an SMTP server or a folder of .eml files.
struct MailSettings {
  std::optional<SmtpSettings> smtp;
  std::string directory;
  std::string from = kDefaultMailFrom;
  std::chrono::milliseconds poll{1000};  // how often an idle sender looks for due mail
  std::chrono::seconds first_retry{2};   // doubled after each failed try
  std::chrono::seconds longest_retry{60 * 60};
  // A mail that has not gone within this fails: a mail server may be down for three days.
  std::chrono::seconds keep_trying{4 * 24 * 60 * 60};
  // How long a sender holds a mail it delivers; a sender that dies leaves it due again then.
  std::chrono::seconds lease{10 * 60};
  // How often a server that refuses mail for its own configuration is named in the log.
  std::chrono::seconds held_notice_every{60 * 60};
  // A recipient the server refuses while it took another's mail within `took_others_within`
  // fails after this many tries; a server that takes nobody's is the configuration case above.
  int recipient_tries = 3;
  std::chrono::seconds took_others_within{24 * 60 * 60};
};

}  // namespace koravent::accounts
