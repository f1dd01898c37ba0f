#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace koravent::services {

// The longest e-mail address a service takes (the longest that fits a mail path). A longer one
// is refused before anything is hashed or asked of the database.
inline constexpr std::size_t kEmailLimit = 254;

// An address as accounts keep it: surrounding white space removed, in Unicode's lower case
// (full case mapping without a locale: "ZOË@Example.org" is "zoë@example.org"), as the
// database (lower() under its ICU root collation) and the program (toLowerCase) fold it. Text
// that is not UTF-8 is folded in ASCII only, and is_email_address refuses it.
std::string normalised_email(std::string_view email);

// The one rule for an address the services take (sign-up, sign-in, recovery, invitations, the
// sender's own address): at most kEmailLimit bytes of valid UTF-8; text, an "@", then text with
// a full stop inside it, as the sign-in form asks; and none of what would let the address read
// as something else where it is used: no control character (NUL, U+0085 and the rest), no
// white space or line separator (U+2028, U+2029), no format character (zero-width, soft hyphen,
// bidirectional controls: server::is_format_character), no comma, quotes, angle or square
// brackets, parentheses, colon, semicolon or backslash (a mail header would read those as more
// addresses, a name or a comment).
bool is_email_address(std::string_view email);

}  // namespace koravent::services
