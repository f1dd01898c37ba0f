#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace koravent::accounts {

// Argon2id cost of password hashes: "interactive" in service, "lowest" only for tests.
enum class PasswordCost { lowest, interactive, moderate };
std::optional<PasswordCost> password_cost_named(std::string_view name);

inline constexpr std::size_t kPasswordLeast = 8;
inline constexpr std::size_t kPasswordMost = 1024;

// The sentence that refuses a new password, or none when it may be used.
std::optional<std::string> new_password_refusal(const std::optional<std::string>& password);

class Passwords {
 public:
  explicit Passwords(PasswordCost cost);

  // crypto_pwhash_str text; none when the machine lacks the memory for it.
  std::optional<std::string> hash(std::string_view password) const;
  // Checks against the stored hash, or against a dummy hash when there is none, so that an
  // unknown e-mail costs as much time as a known one.
  bool verify(std::string_view password, const std::optional<std::string>& stored) const;

 private:
  unsigned long long ops_;
  std::size_t memory_;
  std::string dummy_;
};

}  // namespace koravent::accounts
