/*
 * Delivers mail through an SMTP server with libcurl. make_smtp_transport checks the address,
 * starts libcurl and decides once whether TLS is required; the transport it returns then opens a
 * new curl handle for each mail. During a transfer curl calls back for the message's bytes, for
 * the cancel flag and with the dialogue, from which deliver explains a failure. The cancel flag is
 * the only state that changes between deliveries, and it is never cleared.
 */
#include <curl/curl.h>

#include <atomic>
#include <boost/asio/ip/address.hpp>
#include <boost/url/parse.hpp>
#include <cstring>

#include "services/accounts/mail/mail_transport.h"
#include "services/accounts/mail/smtp_replies.h"

namespace koravent::accounts {

namespace {

// Judges only the written host and looks nothing up, so a name other than localhost counts as
// remote even if it resolves to 127.0.0.1. An IPv6 host comes in brackets, and "[::1]" is parsed
// as ::1.
bool is_loopback_host(std::string host) {
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(host, error);
  return !error && address.is_loopback();
}

// Borrows the message, which therefore has to outlive the transfer.
struct Upload {
  const std::string* message;
  std::size_t offset = 0;
};

// Copies at most one buffer per call: 70000 bytes through a buffer of 65536 go as 65536, then
// 4464, then 0, which tells curl that the upload is complete.
std::size_t read_message(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t left = upload->message->size() - upload->offset;
  const std::size_t chunk = std::min(left, size * count);
  std::memcpy(buffer, upload->message->data() + upload->offset, chunk);
  upload->offset += chunk;
  return chunk;
}

// A value other than zero makes curl abort the transfer. That code falls to the default of
// meaning_of, so a cancelled mail is tried again later.
int keep_going(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

// curl shows the SMTP commands and replies here; the dialogue keeps only verbs and codes.
int watch_dialogue(CURL*, curl_infotype type, char* data, std::size_t size, void* dialogue) {
  auto* seen = static_cast<SmtpDialogue*>(dialogue);
  // The data is not null-terminated, hence the explicit size. Other kinds, such as the uploaded
  // message itself, are passed over.
  if (type == CURLINFO_HEADER_OUT) seen->sent(std::string_view(data, size));
  if (type == CURLINFO_HEADER_IN) seen->received(std::string_view(data, size));
  return 0;
}

// A failure curl saw before or without a refusal: TLS that could not be had or trusted, or a
// login that was refused, is the configuration's (the mail waits); anything else (no answer, a
// broken connection) is worth another try.
Delivery meaning_of(CURLcode code) {
  switch (code) {
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_LOGIN_DENIED:
      return Delivery::held;
    default:
      return Delivery::retry;
  }
}

// One easy handle per mail; curl does the SMTP dialogue, TLS and dot-stuffing.
class SmtpTransport final : public MailTransport {
 public:
  SmtpTransport(SmtpSettings settings, bool require_tls)
      : settings_(std::move(settings)), require_tls_(require_tls) {}

  DeliveryOutcome deliver(const std::string& envelope_from, const std::string& to,
                          const std::string& message, const std::string&) override {
    if (cancelled_) return {Delivery::retry, "the service is stopping"};
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return {Delivery::retry, "curl could not start"};
    Upload upload{&message};
    // curl copies the string into the list, but the list itself is only borrowed, so it is freed
    // after the transfer and not before.
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, settings_.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps curl from using signals for its time-outs, which is not safe in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Limits the whole transfer to 60 s, well inside the default lease of ten minutes, so the row
    // is not due again while it is being delivered.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    // Without this curl would not call keep_going, and cancel could not end a transfer under way.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keep_going);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled_);
    SmtpDialogue dialogue;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watch_dialogue);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);
    // The debug function is called only in verbose mode; without it every refusal would be judged
    // by curl's code alone.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, before login or
    // message are sent; meaning_of turns that into held.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, require_tls_ ? CURLUSESSL_ALL : CURLUSESSL_NONE);
    if (!settings_.user.empty()) {
      curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
      curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + envelope_from + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_message);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    // Success is checked first because the dialogue may hold a refusal that did no harm, such as a
    // rejected EHLO after which curl went on with HELO.
    if (code == CURLE_OK) return {Delivery::sent, {}};
    // The server's own answer comes before curl's code, which does not tell a refused recipient
    // from other refusals.
    if (dialogue.refused()) {
      return {dialogue.meaning(), dialogue.reason(), dialogue.refused_recipient()};
    }
    std::string reason = "SMTP: ";
    // curl does not always fill the buffer, so its general text for the code stands in.
    reason += error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    return {meaning_of(code), reason};
  }

  // Only sets an atomic flag, so another thread may call it while deliver runs.
  void cancel() override { cancelled_ = true; }

 private:
  SmtpSettings settings_;
  bool require_tls_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

bool smtp_requires_tls(const std::string& address) {
  auto url = boost::urls::parse_absolute_uri(address);
  if (!url) return true;
  return url->scheme() != "smtp" || !is_loopback_host(std::string(url->encoded_host()));
}

std::unique_ptr<MailTransport> make_smtp_transport(const SmtpSettings& settings,
                                                   std::string& refusal) {
  auto url = boost::urls::parse_absolute_uri(settings.url);
  if (!url || (url->scheme() != "smtp" && url->scheme() != "smtps") ||
      url->encoded_host().empty()) {
    refusal = "--smtp-url takes smtp://host:port or smtps://host:port.";
    return nullptr;
  }
  // Credentials in the address would put the password on the command line, so they are refused.
  if (url->has_userinfo()) {
    refusal =
        "--smtp-url must not hold a user or password; use --smtp-user and "
        "KORAVENT_ACCOUNTS_SMTP_PASSWORD or --smtp-password-file.";
    return nullptr;
  }
  // A static runs the global start once per process, even with several callers, and a failure is
  // remembered for later calls as well.
  static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!curl_ready) {
    refusal = "libcurl could not start.";
    return nullptr;
  }
  return std::make_unique<SmtpTransport>(settings, smtp_requires_tls(settings.url));
}

}  // namespace koravent::accounts
