#include "services/service_common/email_address.h"

#include <unicode/ucasemap.h>

#include <cctype>
#include <optional>

#include "server/unicode_text.h"

namespace koravent::services {

namespace {

// White space as the sign-in form's pattern sees it (JavaScript's \s): Unicode's, and U+FEFF.
bool is_white_space(char32_t point) {
  return server::is_unicode_white_space(point) || point == 0xFEFF;
}

bool is_refused_mark(char32_t point) {
  constexpr std::u32string_view kMarks = U",\"<>()[]:;\\";
  return kMarks.find(point) != std::u32string_view::npos;
}

// The full lower case of valid UTF-8 text, as ICU's root locale maps it (the mapping
// JavaScript's toLowerCase and the database's ICU collation use); none for text that is not
// UTF-8 or that ICU could not map.
std::optional<std::string> unicode_lower_case(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!server::next_code_point(text, at)) return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  static UCaseMap* const root = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
  if (root == nullptr) return std::nullopt;
  // Lower case can grow a text (U+0130 becomes two characters): three times is more than
  // enough for any address the rule takes.
  std::string folded(text.size() * 3 + 4, '\0');
  status = U_ZERO_ERROR;
  const int32_t length =
      ucasemap_utf8ToLower(root, folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                           static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status) || length < 0) return std::nullopt;
  folded.resize(static_cast<std::size_t>(length));
  return folded;
}

}  // namespace

std::string normalised_email(std::string_view email) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = email.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = email.find_last_not_of(kSpace);
  std::string address(email.substr(first, last - first + 1));
  if (const auto folded = unicode_lower_case(address)) return *folded;
  for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return address;
}

bool is_email_address(std::string_view email) {
  if (email.empty() || email.size() > kEmailLimit) return false;
  std::size_t at_signs = 0;
  std::size_t at_sign = 0;
  for (std::size_t at = 0; at < email.size();) {
    const std::size_t start = at;
    const auto point = server::next_code_point(email, at);
    if (!point || server::is_control(*point) || is_white_space(*point) ||
        server::is_format_character(*point) || is_refused_mark(*point)) {
      return false;
    }
    if (*point == '@') {
      ++at_signs;
      at_sign = start;
    }
  }
  if (at_signs != 1 || at_sign == 0) return false;
  // After the "@": text, a full stop, text.
  const std::string_view domain = email.substr(at_sign + 1);
  const auto dot = domain.find('.', 1);
  return dot != std::string_view::npos && dot + 1 < domain.size();
}

}  // namespace koravent::services
