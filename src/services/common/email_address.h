#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace koravent::services {

// The longest e-mail address a service takes (the longest that fits a mail path). A longer one
// is refused before anything is hashed or asked of the database.
inline constexpr std::size_t kEmailLimit = 254;

// An address as accounts keep it: surrounding white space removed, in lower case.
std::string normalised_email(std::string_view email);

// The sign-in form's pattern: text without white space or "@", an "@", then such text with a
// full stop inside it.
bool matches_email_form(std::string_view email);

}  // namespace koravent::services
