/*
 * Follows an SMTP dialogue as curl reports it and boils it down to the last refusal. sent
 * remembers the current verb and received ties a refusing reply to it, so the calls must come in
 * the order of the dialogue. meaning and reason are read afterwards, once refused() is true.
 */
#include "services/accounts/mail/smtp_replies.h"

#include <cctype>

namespace koravent::accounts {

namespace {

bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "5.1.1" at the start of a reply's text, or empty.
std::string enhanced_code_of(std::string_view text) {
  // Takes three numbers of up to three digits, the first of a single digit: "5.1.1 No such user"
  // gives 5.1.1, while "5.1 x" and "55.1.1" give nothing.
  std::size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = at;
    while (at < text.size() && is_digit(text[at]) && at - start < 3) ++at;
    if (at == start || (part == 0 && at - start != 1)) return {};
    if (part < 2) {
      if (at >= text.size() || text[at] != '.') return {};
      ++at;
    }
  }
  if (at < text.size() && text[at] != ' ') return {};
  return std::string(text.substr(0, at));
}

}  // namespace

void SmtpDialogue::sent(std::string_view command) {
  std::size_t end = 0;
  while (end < command.size() && std::isalpha(static_cast<unsigned char>(command[end]))) ++end;
  command_.clear();
  for (std::size_t i = 0; i < end && i < 16; ++i) {
    command_ += static_cast<char>(std::toupper(static_cast<unsigned char>(command[i])));
  }
}

// Each line of a multi-line reply is read by itself, and a later refusal overwrites an earlier
// one.
void SmtpDialogue::received(std::string_view lines) {
  while (!lines.empty()) {
    const auto end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 3 || !is_digit(line[0]) || !is_digit(line[1]) || !is_digit(line[2])) {
      continue;
    }
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    // A later 221 to QUIT says nothing about why the mail did not go.
    if (code < 400) continue;
    code_ = code;
    answered_ = command_;
    // Skips the code and the separator after it, so "550-5.1.1 x" and "550 5.1.1 x" read alike.
    enhanced_ = line.size() > 4 ? enhanced_code_of(line.substr(4)) : std::string();
  }
}

Delivery SmtpDialogue::meaning() const {
  if (code_ < 500) return Delivery::retry;
  const bool address_status = enhanced_.rfind("5.1.", 0) == 0;
  // For RCPT, 550 5.1.1 and a bare 553 are final; 550 5.7.1 and a bare 550 are held.
  if (answered_ == "RCPT" && (address_status || (enhanced_.empty() && code_ == 553))) {
    return Delivery::refused;
  }
  return Delivery::held;
}

std::string SmtpDialogue::reason() const {
  std::string text = "SMTP: " + (answered_.empty() ? std::string("the greeting") : answered_) +
                     " answered " + std::to_string(code_);
  if (!enhanced_.empty()) text += " " + enhanced_;
  return text;
}

}  // namespace koravent::accounts
