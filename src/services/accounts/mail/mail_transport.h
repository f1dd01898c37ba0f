#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "services/accounts/mail/mail_settings.h"

namespace koravent::accounts {

// What became of one try: sent; worth trying again later (a server that is down or busy);
// held by the server for its own configuration (it relays nothing for us, wants TLS or a login
// it did not get): the mail waits for the server to be mended; or refused for good, which only
// a refusal of the recipient's address is.
enum class Delivery { sent, retry, held, refused };

struct DeliveryOutcome {
  Delivery delivery = Delivery::sent;
  std::string reason;  // for the log; never holds the message
  // The server refused the recipient (RCPT answered 5xx): the recipient's trouble when the
  // server takes others, the server's own when it takes nobody.
  bool at_recipient = false;
};

class MailTransport {
 public:
  virtual ~MailTransport() = default;
  // `message` is the whole RFC 5322 text; `name` a unique file-name-safe label for it.
  virtual DeliveryOutcome deliver(const std::string& envelope_from, const std::string& to,
                                  const std::string& message, const std::string& name) = 0;
  // Ends a delivery under way (as a failure worth trying again) and refuses later ones: the
  // service is stopping. Callable from any thread.
  virtual void cancel() {}
};

// Whether curl must insist on TLS for this SMTP address: smtps:// always, smtp:// unless the
// host is loopback (STARTTLS, required, never opportunistic).
bool smtp_requires_tls(const std::string& url);

// The two transports: .eml files into an existing folder, and SMTP through libcurl (none, with
// `refusal` set, for an unusable address or when libcurl cannot start).
std::unique_ptr<MailTransport> make_folder_transport(std::string folder);
std::unique_ptr<MailTransport> make_smtp_transport(const SmtpSettings& settings,
                                                   std::string& refusal);

// The transport the settings name; a folder is made (mode 0700) when missing. Refused with a
// sentence when the settings name none or both, or an smtp:// server beyond loopback could
// not be told to use STARTTLS.
Result<std::unique_ptr<MailTransport>> make_mail_transport(const MailSettings& settings);

}  // namespace koravent::accounts
