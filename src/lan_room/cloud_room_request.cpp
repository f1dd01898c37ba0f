/*
 * Builds the relay's request headers from the page's arguments and stops at the first invalid
 * value, so a failure never yields a partial list.
 */
#include "lan_room/cloud_room_request.h"

#include <algorithm>
#include <string_view>

#include "lan_room/cloud_room_texts.h"
#include "server/unicode_text.h"

namespace koravent::lan_room {
namespace {

// Empty text passes, while spaces and control characters fail. Bytes from 0x80 fail too, being
// negative where char is signed and above 0x7f where it is not.
bool visible_ascii(std::string_view text, std::size_t max_bytes) {
  return text.size() <= max_bytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool known_feature(std::string_view feature) {
  return feature == "collaboration" || feature == "internet-display";
}

}  // namespace

Result<RelayHeaders> relay_request_headers(const CloudRoomArguments& arguments) {
  RelayHeaders headers;
  if (const auto& organisation = arguments.organisation_id) {
    if (!visible_ascii(*organisation, kOrganisationIdMaxBytes)) {
      return fail(std::string(kInvalidOrganisationId));
    }
    headers.emplace_back("x-koravent-organisation", *organisation);
  }
  // The default replaces only an absent feature; an empty string that was given is refused.
  const std::string feature = arguments.feature.value_or("collaboration");
  if (!known_feature(feature)) return fail(std::string(kInvalidRoomFeature));
  headers.emplace_back("x-koravent-feature", feature);
  if (arguments.creation_key) {
    // Trimming comes first, so the length limit counts only what is left, and a blank key adds no
    // header.
    const auto key = server::trim_unicode_white_space(*arguments.creation_key);
    if (!visible_ascii(key, kCreationKeyMaxBytes)) return fail(std::string(kInvalidCreationKey));
    if (!key.empty()) headers.emplace_back("Authorization", "Bearer " + std::string(key));
  }
  return headers;
}

}  // namespace koravent::lan_room
