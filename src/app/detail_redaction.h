#pragma once

#include <string>
#include <string_view>

namespace koravent::app {

inline constexpr std::string_view kRedacted = "[redacted]";

// Removes secrets from a crash report's technical detail before it is stored: the query and
// fragment of http(s), ws(s) and koravent addresses, runs of 32 or more hex digits, e-mail
// addresses, "pin=" with its digits, "Bearer <token>" and JWT-like texts each become
// "[redacted]". Runs in linear time, so a huge detail costs no more than reading it.
std::string redact_detail(std::string_view detail);

}  // namespace koravent::app
