#pragma once

#include <chrono>
#include <string>

namespace koravent::accounts {

// One plain-text mail before it is framed.
struct MailMessage {
  std::string to;
  std::string subject;
  std::string text;  // lines end in "\n"
};

// The message as RFC 5322 text with CRLF line ends: From, To, Subject (encoded when it is not
// ASCII), Date, Message-ID, a UTF-8 plain-text body. Header values lose whatever could start a
// new line (server::one_line), so no value can start a header of its own.
std::string rfc5322_message(const MailMessage& message, const std::string& from,
                            std::chrono::system_clock::time_point now,
                            const std::string& message_id);

// The bare address of a From value: "Name <a@b>" gives a@b.
std::string envelope_address(const std::string& from);

}  // namespace koravent::accounts
