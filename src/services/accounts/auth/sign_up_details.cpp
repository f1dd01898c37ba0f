/*
 * Checks the sign-up details against a fixed table of fields and returns them as JSON text, or the
 * sentence that refuses them. One pass tests name, type, length and line form while counting
 * consents; the intent is judged afterwards, when it is known to be text.
 */
#include "services/accounts/auth/sign_up_details.h"

#include <array>
#include <boost/json/serialize.hpp>

#include "server/unicode_text.h"

namespace koravent::accounts {

namespace json = boost::json;

namespace {

struct Field {
  std::string_view name;
  std::size_t most_bytes;
  bool consent;  // one of the three the form must send
};

// Workspace names hold at most 120 characters, of up to 4 bytes each.
constexpr std::array<Field, 7> kFields{{{"account_intent", 32, false},
                                        {"organisation_name", 480, false},
                                        {"invited_organisation_name", 480, false},
                                        {"time_zone", 64, false},
                                        {"terms_version", 64, true},
                                        {"privacy_version", 64, true},
                                        {"consented_at", 64, true}}};

// The result points into kFields, which lives as long as the program; null marks an unknown name.
const Field* field_named(std::string_view name) {
  for (const auto& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace

std::variant<std::string, DetailsRefusal> read_sign_up_details(const json::value* data) {
  const DetailsRefusal no_consent{"Accept the Terms and Privacy Notice to continue."};
  const DetailsRefusal unreadable{"The sign-up details cannot be accepted."};
  if (data == nullptr || !data->is_object()) return no_consent;
  // A JSON object here holds each key once, so a count of 3 means three different consent fields.
  std::size_t consents = 0;
  for (const auto& [key, value] : data->as_object()) {
    const Field* field = field_named(key);
    if (field == nullptr || !value.is_string()) return unreadable;
    const std::string_view text = value.as_string();
    if (text.size() > field->most_bytes || !server::is_plain_line(text)) return unreadable;
    // An empty consent is not an error in itself but stays uncounted: with one of the three empty
    // the count ends at 2 and the sign-up is refused.
    if (field->consent && !text.empty()) ++consents;
  }
  if (consents < 3) return no_consent;
  if (const auto* intent = data->as_object().if_contains("account_intent")) {
    // The loop has already refused values that are not text, so as_string cannot throw. Leaving
    // the intent out is accepted.
    const std::string_view chosen = intent->as_string();
    if (chosen != "create_organisation" && chosen != "join_organisation") return unreadable;
  }
  return json::serialize(*data);
}

}  // namespace koravent::accounts
