#pragma once

#include <boost/json/object.hpp>
#include <chrono>
#include <string>
#include <string_view>

namespace koravent::accounts {

inline constexpr std::chrono::seconds kAccessTokenLife{3600};

// 32 random bytes in base64url: a refresh token or an e-mail confirmation token.
std::string new_opaque_token();
// The stored form of an opaque token: its SHA-256, as a bytea parameter.
std::string stored_token_hash(std::string_view token);

struct AccessTokenFields {
  std::string issuer;
  std::string audience;
  std::string user_id;
  std::string email;
  std::string session_id;
};

// The claims of an access token issued now: iss, aud, sub, email, role, session_id, iat, exp.
boost::json::object access_claims(const AccessTokenFields& fields,
                                  std::chrono::system_clock::time_point now);

}  // namespace koravent::accounts
