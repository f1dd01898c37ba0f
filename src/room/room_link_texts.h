#pragma once

#include <string_view>

namespace koravent::room {

// What a browser shows for a link that no longer leads anywhere, on the LAN and on the relay.
inline constexpr std::string_view kRoomExpiredText = "This Koravent session has expired";
inline constexpr std::string_view kUnknownLinkText = "Invalid or expired Koravent link";

}  // namespace koravent::room
