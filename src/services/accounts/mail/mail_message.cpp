/*
 * Builds the plain-text message that a mail transport delivers, and extracts the bare address from
 * a From value. Header values passed in by the caller go through one_line first, because a line
 * break inside one would end that header early. The body is copied line by line with uniform line
 * ends.
 */
#include "services/accounts/mail/mail_message.h"

#include <ctime>

#include "server/unicode_text.h"
#include "services/service_common/base64url.h"

namespace koravent::accounts {

namespace {

std::string header_value(const std::string& value) {
  return server::one_line(value);
}

bool is_ascii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Swaps the two characters in which the URL alphabet differs and pads to a multiple of four: 4
// bytes give 6 characters, then "==".
std::string standard_base64(const std::string& bytes) {
  std::string text = services::base64url_encode(bytes);
  for (char& c : text) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (text.size() % 4 != 0) text += '=';
  return text;
}

std::string date_text(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  // The fixed +0000 is right because gmtime_r gives UTC.
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &parts);
  return text;
}

}  // namespace

std::string envelope_address(const std::string& from) {
  // Searching from the end passes over brackets in the display name. "N <ab>" has them at 2 and 5
  // and gives "ab"; without a proper pair the whole text is returned.
  const auto open = from.rfind('<');
  const auto close = from.rfind('>');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    return from.substr(open + 1, close - open - 1);
  }
  return from;
}

std::string rfc5322_message(const MailMessage& message, const std::string& from,
                            std::chrono::system_clock::time_point now,
                            const std::string& message_id) {
  const std::string subject = header_value(message.subject);
  std::string out;
  out += "From: " + header_value(from) + "\r\n";
  out += "To: " + header_value(message.to) + "\r\n";
  out +=
      "Subject: " + (is_ascii(subject) ? subject : "=?UTF-8?B?" + standard_base64(subject) + "?=") +
      "\r\n";
  out += "Date: " + date_text(now) + "\r\n";
  out += "Message-ID: <" + header_value(message_id) + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=utf-8\r\n";
  out += "Content-Transfer-Encoding: 8bit\r\n";
  out += "\r\n";
  // Line ends become CRLF. SMTP's dot-stuffing is libcurl's job, not the message's.
  std::size_t start = 0;
  while (start < message.text.size()) {
    auto end = message.text.find('\n', start);
    if (end == std::string::npos) end = message.text.size();
    std::string line = message.text.substr(start, end - start);
    // Drops the CR of an existing CRLF, so it is not doubled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\r\n";
    // Steps past the line feed, so "a\n" gives one line and no empty second one, and an empty text
    // gives no body lines.
    start = end + 1;
  }
  return out;
}

}  // namespace koravent::accounts
