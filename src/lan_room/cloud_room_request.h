#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace koravent::lan_room {

// The page's arguments of create_cloud_collaboration_room; absent and null are the same.
struct CloudRoomArguments {
  std::string relay_url;
  std::optional<std::string> creation_key;
  std::optional<std::string> organisation_id;
  std::optional<std::string> feature;
};

using RelayHeaders = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::size_t kOrganisationIdMaxBytes = 256;
inline constexpr std::size_t kCreationKeyMaxBytes = 16'384;

// The relay request's headers in their order: the organisation (only when one was given, empty
// too), the feature ("collaboration" when none), the bearer key (only when not blank). Each
// value must be visible ASCII within its length, since a line break would split the request.
Result<RelayHeaders> relay_request_headers(const CloudRoomArguments& arguments);

}  // namespace koravent::lan_room
