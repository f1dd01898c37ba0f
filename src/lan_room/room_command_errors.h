#pragma once

#include <string_view>

namespace koravent::lan_room {

// The fixed refusal texts of the local-room commands; they reach the page unchanged.
inline constexpr std::string_view kRoomLockUnavailable = "room lock unavailable";
inline constexpr std::string_view kNoCollaborationRoom = "no collaboration room";
inline constexpr std::string_view kInvalidDeviceId = "invalid device id";
inline constexpr std::string_view kRevocationLockUnavailable = "revocation lock unavailable";
inline constexpr std::string_view kDeviceLockUnavailable = "device lock unavailable";
inline constexpr std::string_view kUnableToStartRoom = "unable to start collaboration room: ";
inline constexpr std::string_view kUnableToReadAddress = "unable to read collaboration address: ";

}  // namespace koravent::lan_room
