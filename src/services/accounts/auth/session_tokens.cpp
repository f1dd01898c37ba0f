/*
 * Creates opaque tokens, the digest under which they are stored, and the claims of access tokens.
 * The client holds the plain token, and a presented one is hashed again to find its stored form.
 */
#include "services/accounts/auth/session_tokens.h"

#include <sodium.h>

#include "services/accounts/database/pg_connection.h"
#include "services/service_common/base64url.h"

namespace koravent::accounts {

std::string new_opaque_token() {
  std::string bytes(32, '\0');
  randombytes_buf(bytes.data(), bytes.size());
  return services::base64url_encode(bytes);
}

std::string stored_token_hash(std::string_view token) {
  std::string digest(crypto_hash_sha256_BYTES, '\0');
  // The digest has no salt, so equal tokens give equal text and can be looked up by equality.
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return bytea_text(digest);
}

boost::json::object access_claims(const AccessTokenFields& fields,
                                  std::chrono::system_clock::time_point now) {
  // The time is cut to whole seconds, so iat 1000 gives exp 4600.
  const auto issued =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return boost::json::object{{"iss", fields.issuer},    {"aud", fields.audience},
                             {"sub", fields.user_id},   {"email", fields.email},
                             {"role", "authenticated"}, {"session_id", fields.session_id},
                             {"iat", issued},           {"exp", issued + kAccessTokenLife.count()}};
}

}  // namespace koravent::accounts
