/*
 * Brings e-mail addresses into one spelling and checks their rough shape.
 */
#include "services/common/email_address.h"

#include <cctype>
#include <regex>

namespace koravent::services {

std::string normalised_email(std::string_view email) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = email.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = email.find_last_not_of(kSpace);
  std::string address(email.substr(first, last - first + 1));
  for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return address;
}

bool matches_email_form(std::string_view email) {
  static const std::regex form(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return std::regex_match(email.begin(), email.end(), form);
}

}  // namespace koravent::services
