/*
 * Checks a password in three steps: a database procedure admits the try and counts it as a
 * failure, the password is compared here with the hashes the procedure returned, and on a match a
 * second call gives the counted slots back. Sign-in and the page of a sign-up link differ only in
 * the admitting procedure and share the rest. Because the count comes first, tries made side by
 * side cannot slip past the limit, and a try cut short stays counted.
 */
#include "services/accounts/auth/password_check.h"

#include <boost/json/parse.hpp>
#include <vector>

#include "services/accounts/auth/auth_call.h"
#include "services/service_common/json_text.h"
#include "services/service_common/request_log.h"

namespace koravent::accounts {

namespace json = boost::json;

namespace {

// A password the check may match: a stored hash, and the pending sign-up it belongs to.
struct Candidate {
  std::optional<std::string> hash;
  std::optional<std::string> pending;
};

std::vector<Candidate> candidates_of(const json::object& admitted) {
  std::vector<Candidate> candidates;
  const auto* listed = admitted.if_contains("candidates");
  if (listed == nullptr || !listed->is_array()) {
    // Without a list, the record itself is the one candidate. It is added even when it has no
    // hash, so that verify still runs and takes its time for an unknown address.
    candidates.push_back({services::text_field(admitted, "hash"), std::nullopt});
    return candidates;
  }
  for (const auto& entry : listed->as_array()) {
    if (!entry.is_object()) continue;
    candidates.push_back({services::text_field(entry.as_object(), "hash"),
                          services::text_field(entry.as_object(), "pending")});
  }
  return candidates;
}

// Checks the password the admission (auth.admit_password_check's or
// auth.admit_link_password_check's JSON) allowed.
PasswordCheck checked(const ApiContext& context, DbResult<std::string> admitted_text,
                      const std::string& password) {
  PasswordCheck check;
  // Nothing is hashed for a try the database did not admit, which keeps throttled callers cheap.
  if (!admitted_text.ok()) {
    check.outcome = PasswordCheck::Outcome::refused;
    check.refusal = refusal_of(admitted_text.error());
    return check;
  }
  boost::system::error_code error;
  const auto admitted = json::parse(admitted_text.value(), error);
  if (error || !admitted.is_object()) {
    services::log_failure("a password check's admission could not be read");
    check.outcome = PasswordCheck::Outcome::refused;
    check.refusal = Refusal{500, "The account service could not complete the request."};
    return check;
  }
  const auto& fields = admitted.as_object();
  const auto candidates = candidates_of(fields);
  const Candidate* matched = nullptr;
  // An overlong password is never hashed. It ends as wrong, and the try stays counted like any
  // other failure.
  if (password.size() <= kPasswordMost) {
    for (const auto& candidate : candidates) {
      if (context.passwords->verify(password, candidate.hash)) {
        // Points into candidates, which must stay unchanged while matched is in use. The first
        // match wins, so the order of the list decides which pending sign-up is reported when two
        // share a password.
        matched = &candidate;
        break;
      }
    }
  }
  if (matched == nullptr) return check;  // the failure is already counted
  check.outcome = PasswordCheck::Outcome::matched;
  check.user_id = services::text_field(fields, "user_id").value_or("");
  // Relies on verify never accepting a candidate without a hash; reading an empty optional would
  // be undefined.
  check.stored_hash = *matched->hash;
  check.pending = matched->pending;
  const auto* confirmed = fields.if_contains("confirmed");
  // A missing or non-boolean field counts as unconfirmed.
  check.confirmed = confirmed != nullptr && confirmed->is_bool() && confirmed->as_bool();
  // A right password is no failure. Should giving the slots back fail, the check still holds;
  // the account only counts one failure more for five minutes.
  if (const auto* slots = fields.if_contains("slots"); slots != nullptr && slots->is_array()) {
    // Builds a PostgreSQL array literal: slots 4 and 9 become "{4,9}". A size above 1 means that a
    // number already follows the brace, so a comma is due.
    std::string list = "{";
    for (const auto& slot : slots->as_array()) {
      if (!slot.is_int64()) continue;
      if (list.size() > 1) list += ',';
      list += std::to_string(slot.as_int64());
    }
    list += '}';
    auth_call(context, "select auth.release_password_check($1::bigint[])", {list});
  }
  return check;
}

}  // namespace

PasswordCheck check_sign_in_password(const ApiContext& context, const std::string& email,
                                     const std::string& password, const std::string& client) {
  // The admission is an argument, so its transaction has ended before checked starts; the slow
  // hashing does not hold it open.
  return checked(context,
                 auth_call(context, "select auth.admit_password_check($1, $2, $3)::text",
                           {email, client, std::to_string(context.settings.sign_in_failure_limit)}),
                 password);
}

PasswordCheck check_link_password(const ApiContext& context, const std::string& link_hash,
                                  const std::string& password, const std::string& client) {
  return checked(
      context,
      auth_call(context, "select auth.admit_link_password_check($1, $2, $3)::text",
                {link_hash, client, std::to_string(context.settings.sign_in_failure_limit)}),
      password);
}

}  // namespace koravent::accounts
