/*
 * Declares the mail flags and turns their parsed values into the mail part of AccountsStartup. The
 * checks run in order and the first that fails returns its message, which may leave redirect and
 * public addresses already written, while startup.mail is set only once everything has passed.
 * startup.address has to be filled before the call, because the rule for a missing --public-url
 * reads it.
 */
#include "services/accounts/mail/mail_options.h"

#include <boost/asio/ip/address.hpp>
#include <boost/url/parse.hpp>

#include "base/read_file.h"
#include "services/accounts/mail/mail_message.h"
#include "services/service_common/email_address.h"

namespace koravent::accounts {

namespace {

bool is_web_address(const std::string& text) {
  auto url = boost::urls::parse_absolute_uri(text);
  return url && (url->scheme() == "http" || url->scheme() == "https") &&
         !url->encoded_host().empty() && !url->has_userinfo();
}

std::string without_trailing_slash(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

const std::vector<services::Flag>& mail_flags() {
  using Use = services::Flag::Use;
  static const std::vector<services::Flag> flags{
      {"smtp-url", "URL", "",
       "send mail through this server: smtps://host:465, or smtp://host:587 with STARTTLS "
       "(this or --mail-dir)"},
      {"smtp-user", "NAME", "",
       "SMTP login; its password in KORAVENT_ACCOUNTS_SMTP_PASSWORD or --smtp-password-file"},
      {"smtp-password-file", "FILE", "", "file holding the SMTP password"},
      {"mail-from", "SENDER", kDefaultMailFrom,
       "sender of every mail: an address, or a name and <address>"},
      {"mail-dir", "DIR", "",
       "write each mail as an .eml file into DIR instead of sending it (this or --smtp-url)"},
      {"public-url", "URL", "",
       "start of mailed links; without it http://<address>:<port>, on loopback only"},
      {"redirect-url", "URL", "", "an address a password-reset link may lead to", Use::repeatable}};
  return flags;
}

Result<bool> read_mail_options(const services::ServiceOptions& options,
                               const EnvLookup& environment, AccountsStartup& startup) {
  auto& settings = startup.settings;
  settings.redirect_urls = options.texts("redirect-url");
  for (const auto& url : settings.redirect_urls) {
    if (!is_web_address(url) || url.find('#') != std::string::npos) {
      return fail("--redirect-url takes a whole http or https address without a fragment: " + url);
    }
  }
  if (const auto url = options.text("public-url")) {
    if (!is_web_address(*url)) return fail("--public-url takes an http or https address");
    settings.public_url = without_trailing_slash(*url);
  } else {
    // Without it links name the listening address, which only works on this machine.
    boost::system::error_code error;
    // Only a literal address parses here. A host name, even localhost, gives an error and so
    // counts as beyond loopback.
    const auto address = boost::asio::ip::make_address(startup.address, error);
    if (error || !address.is_loopback()) {
      return fail(
          "--public-url is required when the service listens beyond loopback: mailed "
          "links start there.");
    }
  }
  MailSettings mail;
  if (const auto from = options.text("mail-from")) {
    // The bare address is checked on its own, but line breaks are looked for in the whole value,
    // since the display name is kept in mail.from too.
    const std::string address = envelope_address(*from);
    if (!services::is_email_address(address) || from->find_first_of("\r\n") != std::string::npos) {
      return fail("--mail-from takes an address, or a name and <address>");
    }
    mail.from = *from;
  }
  mail.directory = options.text("mail-dir").value_or("");
  if (const auto url = options.text("smtp-url")) {
    SmtpSettings smtp;
    smtp.url = *url;
    smtp.user = options.text("smtp-user").value_or("");
    // The environment wins: when the variable is set, the password file is not even opened.
    if (auto password = environment("KORAVENT_ACCOUNTS_SMTP_PASSWORD")) {
      smtp.password = *password;
    } else if (const auto file = options.text("smtp-password-file")) {
      auto text = read_whole_file(*file);
      if (!text) return fail("The SMTP password file could not be read.");
      while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
      smtp.password = *text;
    }
    // A login without a password stops the start here rather than failing at the mail server with
    // each mail.
    if (!smtp.user.empty() && smtp.password.empty()) {
      return fail(
          "--smtp-user needs a password in KORAVENT_ACCOUNTS_SMTP_PASSWORD or "
          "--smtp-password-file.");
    }
    mail.smtp = std::move(smtp);
  }
  // Both sides are equal exactly when the choice is wrong: with neither transport it is true ==
  // true, with both it is false == false. One transport alone makes them differ.
  if (mail.directory.empty() == !mail.smtp.has_value()) {
    return fail(kChooseOneMailTransport);
  }
  startup.mail = std::move(mail);
  return true;
}

}  // namespace koravent::accounts
