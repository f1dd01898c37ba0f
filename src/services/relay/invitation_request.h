#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "services/service_common/email_address.h"

namespace koravent::relay {

inline constexpr std::size_t kInvitationBodyLimit = 4 * 1024;

// An invitation whose body passed every check.
struct Invitation {
  std::string organisation;  // lower-case, hyphenated
  std::string email;         // trimmed, lower case
  std::string role;          // admin, planner, operator or viewer
};

// Why the body is refused (always 400), in a sentence for the settings page.
struct InvitationRefusal {
  std::string message;
};

// A JSON object of at most 4 KiB with `organisationId` (a hyphenated UUID), `email` (trimmed and
// lower-cased, an address the services take: is_email_address) and `role`.
std::variant<Invitation, InvitationRefusal> read_invitation(std::string_view body);

}  // namespace koravent::relay
