#pragma once

#include <string_view>

namespace koravent::collaboration {

// The four roles of a room, each with its own link; compared as exact texts.
inline constexpr std::string_view kMediaRole = "media";
inline constexpr std::string_view kProtocolRole = "protocol";
inline constexpr std::string_view kPastorRole = "pastor";
inline constexpr std::string_view kObserverRole = "observer";

// The permission matrix: whether a connection of `role` may send a message of `type`. Any
// role or type not in the matrix is refused.
bool role_permits_message(std::string_view role, std::string_view type);

}  // namespace koravent::collaboration
