/*
 * Takes the bearer token out of a request's headers, has it verified, and only then reads the
 * account from its claims. Each failed step gives the same empty result, so callers cannot tell
 * the reasons apart.
 */
#include "services/relay/bearer_token.h"

#include "services/service_common/jwt.h"

namespace koravent::relay {

std::optional<VerifiedBearer> verified_bearer(const boost::beast::http::fields& headers,
                                              const TokenCheck& check) {
  constexpr std::string_view kBearer = "Bearer ";
  const auto [first, last] = headers.equal_range(boost::beast::http::field::authorization);
  // Two Authorization headers are refused too, so there is no choice of which one counts.
  if (first == last || std::next(first) != last) return std::nullopt;
  const std::string_view header = first->value();
  // "Bearer " alone is 7 characters and fails the first test. The prefix is compared exactly, so
  // "bearer" is refused.
  if (header.size() <= kBearer.size() || header.size() > kBearer.size() + services::kTokenLimit ||
      header.substr(0, kBearer.size()) != kBearer) {
    return std::nullopt;
  }
  VerifiedBearer bearer{std::string(header.substr(kBearer.size())), {}};
  auto claims =
      services::verify_token(bearer.token, check.secret, {check.issuer, check.audience}, check.now);
  if (!claims.ok()) return std::nullopt;
  const auto* subject = claims.value().if_contains("sub");
  if (subject == nullptr || !subject->is_string() || subject->get_string().empty()) {
    return std::nullopt;
  }
  bearer.account = std::string(subject->get_string());
  return bearer;
}

}  // namespace koravent::relay
