#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <variant>

namespace koravent::accounts {

// Why a sign-up's details are refused (422), before anything is written.
struct DetailsRefusal {
  std::string sentence;
};

// The details the program's sign-up form sends (`data`): account_intent, organisation_name,
// invited_organisation_name, time_zone, terms_version, privacy_version and consented_at, each a
// short text on one line, with the three consent fields present. Anything else (another field,
// a number, an object, a long or multi-line text) is refused. Kept as the flat JSON object
// stored with the account.
std::variant<std::string, DetailsRefusal> read_sign_up_details(const boost::json::value* data);

}  // namespace koravent::accounts
