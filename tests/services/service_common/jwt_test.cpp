/*
 * Checks which tokens verify_token accepts for a given secret, issuer, audience and moment. A good
 * token is signed from one set of claims, and its variants change a claim, the secret, the header
 * or the finished text. All are judged in one table at a fixed instant, so the real clock plays no
 * part.
 */
#include "services/service_common/jwt.h"

#include <gtest/gtest.h>

#include "services/service_common/base64url.h"

namespace koravent::services {
namespace {

constexpr const char* kSecret = "a-signing-secret-of-at-least-32-bytes";
const TokenAudience kOurs{"koravent-accounts", "authenticated"};
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(2'000'000'000));

// The default expiry is 100 s after kNow. A token that expires exactly at kNow is already refused.
boost::json::object claims(std::int64_t exp = 2'000'000'100) {
  return {{"iss", "koravent-accounts"}, {"aud", "authenticated"}, {"sub", "u"}, {"exp", exp}};
}

// Replaces only the part before the first dot; the claims and the HS256 signature made for the
// original header stay.
std::string with_header(const std::string& header_json, const boost::json::object& body) {
  const std::string token = sign_token(body, kSecret);
  return base64url_encode(header_json) + token.substr(token.find('.'));
}

TEST(TokenVerifier, TakesOnlyLiveHs256TokensOfOurs) {
  const std::string good = sign_token(claims(), kSecret);
  auto wrong_audience = claims();
  wrong_audience["aud"] = "anon";
  auto padded = claims();
  // Base64 turns three bytes into four characters, so this claim alone takes the token past 4 KiB,
  // although its signature is right.
  padded["pad"] = std::string(4096, 'x');
  std::string tampered = good;
  // Flips one bit in the second character of the claims, just after the first dot, and leaves
  // header and signature as they were.
  tampered[tampered.find('.') + 2] ^= 1;
  struct Case {
    const char* name;
    std::string token;
    bool accepted;
  } cases[] = {
      {"good", good, true},
      {"expired at now", sign_token(claims(2'000'000'000), kSecret), false},
      {"no exp", sign_token({{"iss", "koravent-accounts"}, {"aud", "authenticated"}}, kSecret),
       false},
      {"other audience", sign_token(wrong_audience, kSecret), false},
      {"other secret", sign_token(claims(), "another-secret-of-at-least-32-bytes"), false},
      {"alg none", with_header(R"({"alg":"none"})", claims()), false},
      {"alg HS512", with_header(R"({"alg":"HS512"})", claims()), false},
      {"tampered payload", tampered, false},
      {"over 4 KiB", sign_token(padded, kSecret), false},
      {"four parts", good + ".x", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(verify_token(c.token, kSecret, kOurs, kNow).ok(), c.accepted);
  }
}

}  // namespace
}  // namespace koravent::services
