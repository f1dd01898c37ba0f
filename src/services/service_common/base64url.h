#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace koravent::services {

// Base64url without padding, as tokens use it.
std::string base64url_encode(std::string_view bytes);
// Strict: any other character, padding or a dangling bit gives nothing.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace koravent::services
