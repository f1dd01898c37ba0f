#pragma once

#include <boost/beast/http/fields.hpp>
#include <chrono>
#include <optional>
#include <string>

namespace koravent::relay {

// What the token must be: signed with this secret for this issuer and audience, live at `now`.
struct TokenCheck {
  std::string secret;
  std::string issuer;
  std::string audience;
  std::chrono::system_clock::time_point now;
};

// A caller the shared verifier accepted.
struct VerifiedBearer {
  std::string token;    // only it goes on to the account service
  std::string account;  // the token's `sub`
};

// The one Authorization header "Bearer <token>" (at most 4 KiB of token) whose token the shared
// verifier accepts and that names an account; nothing on any problem, all of which are 401.
std::optional<VerifiedBearer> verified_bearer(const boost::beast::http::fields& headers,
                                              const TokenCheck& check);

}  // namespace koravent::relay
