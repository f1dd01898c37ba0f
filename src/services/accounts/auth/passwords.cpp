/*
 * Hashes and checks passwords with libsodium at a cost picked once in the constructor, and holds
 * the length rule for new ones. A stored hash carries its own salt and cost, so hashes made at
 * another cost still verify. Neither hash nor verify applies the length rule: callers do that
 * first.
 */
#include "services/accounts/auth/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace koravent::accounts {

std::optional<PasswordCost> password_cost_named(std::string_view name) {
  if (name == "lowest") return PasswordCost::lowest;
  if (name == "interactive") return PasswordCost::interactive;
  if (name == "moderate") return PasswordCost::moderate;
  return std::nullopt;
}

Passwords::Passwords(PasswordCost cost) {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure and several Passwords objects can exist.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  switch (cost) {
    case PasswordCost::lowest:
      ops_ = crypto_pwhash_OPSLIMIT_MIN;
      memory_ = crypto_pwhash_MEMLIMIT_MIN;
      break;
    case PasswordCost::interactive:
      ops_ = crypto_pwhash_OPSLIMIT_INTERACTIVE;
      memory_ = crypto_pwhash_MEMLIMIT_INTERACTIVE;
      break;
    case PasswordCost::moderate:
      ops_ = crypto_pwhash_OPSLIMIT_MODERATE;
      memory_ = crypto_pwhash_MEMLIMIT_MODERATE;
      break;
  }
  // This has to follow the switch, because hash() reads ops_ and memory_.
  unsigned char random[32];
  randombytes_buf(random, sizeof random);
  dummy_ = hash(std::string_view(reinterpret_cast<const char*>(random), sizeof random))
               .value_or(std::string());
}

std::optional<std::string> Passwords::hash(std::string_view password) const {
  char text[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(text, password.data(), password.size(), ops_, memory_,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(text);
}

bool Passwords::verify(std::string_view password, const std::optional<std::string>& stored) const {
  const std::string& against = stored ? *stored : dummy_;
  const bool matches =
      crypto_pwhash_str_verify(against.c_str(), password.data(), password.size()) == 0;
  // The test for a stored hash waits until the verification has run, and a match with the dummy
  // never counts as success.
  return stored.has_value() && matches;
}

std::optional<std::string> new_password_refusal(const std::optional<std::string>& password) {
  // Sizes are bytes, not characters: 7 is refused, 8 and 1024 pass, 1025 is refused.
  if (!password || password->size() < kPasswordLeast) {
    return "Password should be at least 8 characters.";
  }
  if (password->size() > kPasswordMost) return "Password should be at most 1024 bytes.";
  return std::nullopt;
}

}  // namespace koravent::accounts
