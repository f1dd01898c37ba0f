#pragma once

#include <boost/json/object.hpp>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::services {

inline constexpr std::size_t kTokenLimit = 4 * 1024;

// What a token must name to be ours.
struct TokenAudience {
  std::string issuer;
  std::string audience;
};

// An HS256 JSON Web Token over the claims (HMAC-SHA256 with the secret).
std::string sign_token(const boost::json::object& claims, std::string_view secret);

// The claims of a token that has alg HS256, a valid signature, a live `exp` (seconds), our
// issuer and audience, and at most 4 KiB; anything else is refused with one text.
Result<boost::json::object> verify_token(std::string_view token, std::string_view secret,
                                         const TokenAudience& expected,
                                         std::chrono::system_clock::time_point now);

}  // namespace koravent::services
