/*
 * Signs and verifies HS256 JSON Web Tokens with a shared secret. Verifying goes from the outside
 * in: size and shape, the header's algorithm, the signature, and only then the claims, so no claim
 * is parsed before the signature matches. The claims are handed back once expiry, issuer and
 * audience have passed as well. Expiry has its own message; the other refusals share one that does
 * not say which check failed.
 */
#include "services/service_common/jwt.h"

#include <sodium.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <optional>

#include "services/service_common/base64url.h"

namespace koravent::services {

namespace {

constexpr const char* kRefused = "Invalid token";

// HMAC-SHA-256 as raw bytes. The init, update and final calls are used because they take a secret
// of any length.
std::string mac(std::string_view signed_part, std::string_view secret) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()),
                              secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signed_part.data()),
                                signed_part.size());
  std::string digest(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

std::optional<boost::json::object> json_object_of(std::string_view encoded) {
  auto text = base64url_decode(encoded);
  if (!text) return std::nullopt;
  boost::system::error_code error;
  auto value = boost::json::parse(*text, error);
  if (error || !value.is_object()) return std::nullopt;
  return std::move(value.as_object());
}

// A missing claim, one that is no string and one with another value all count as a mismatch. An
// "aud" given as an array therefore does not pass.
bool names(const boost::json::object& claims, const char* key, const std::string& expected) {
  const auto* value = claims.if_contains(key);
  return value != nullptr && value->is_string() && value->as_string() == expected;
}

}  // namespace

std::string sign_token(const boost::json::object& claims, std::string_view secret) {
  // The signature covers the encoded text, dot included, so a verifier can check the bytes it
  // received without serialising the claims again.
  const std::string signed_part = base64url_encode(R"({"alg":"HS256","typ":"JWT"})") + "." +
                                  base64url_encode(boost::json::serialize(claims));
  return signed_part + "." + base64url_encode(mac(signed_part, secret));
}

Result<boost::json::object> verify_token(std::string_view token, std::string_view secret,
                                         const TokenAudience& expected,
                                         std::chrono::system_clock::time_point now) {
  if (token.size() > kTokenLimit) return fail(kRefused);
  const auto first = token.find('.');
  // A missing first dot carries npos into `second`, so one test below covers both. Exactly two
  // dots are required.
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return fail(kRefused);
  }
  auto header = json_object_of(token.substr(0, first));
  // The algorithm is fixed here and not chosen by the token: "none" or any other name is refused.
  if (!header || !names(*header, "alg", "HS256")) return fail(kRefused);
  auto signature = base64url_decode(token.substr(second + 1));
  const std::string expected_mac = mac(token.substr(0, second), secret);
  // The sizes are compared first because sodium_memcmp reads the full length from both sides. It
  // takes the same time wherever the bytes differ.
  if (!signature || signature->size() != expected_mac.size() ||
      sodium_memcmp(signature->data(), expected_mac.data(), expected_mac.size()) != 0) {
    return fail(kRefused);
  }
  auto claims = json_object_of(token.substr(first + 1, second - first - 1));
  if (!claims) return fail(kRefused);
  const auto* exp = claims->if_contains("exp");
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The expiry second itself is already too late: with "exp" 1000 a token passes at 999.9 s, which
  // is cut to 999, and fails at 1000. A fractional or text "exp" is refused as well.
  if (exp == nullptr || !exp->is_int64() || exp->as_int64() <= seconds) {
    return fail("Token has expired or is not valid");
  }
  if (!names(*claims, "iss", expected.issuer) || !names(*claims, "aud", expected.audience)) {
    return fail(kRefused);
  }
  return std::move(*claims);
}

}  // namespace koravent::services
