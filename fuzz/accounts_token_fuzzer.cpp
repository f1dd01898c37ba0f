// The shared token verifier on arbitrary text: it must refuse without crashing, and a token it
// signs itself must verify.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/service_common/jwt.h"

using namespace koravent::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = sodium_init() >= 0;
  if (!ready) return 0;
  constexpr std::string_view kSecret = "fuzzing-secret-of-at-least-32-bytes!";
  const TokenAudience ours{"koravent-accounts", "authenticated"};
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'900'000'000));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto verified = verify_token(text, kSecret, ours, now);
  if (verified.ok()) {
    // Only a token signed with our secret can get here: signing its claims again must verify.
    auto again = verify_token(sign_token(verified.value(), kSecret), kSecret, ours, now);
    if (!again.ok()) __builtin_trap();
  }
  return 0;
}
