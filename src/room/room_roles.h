#pragma once

#include <array>
#include <span>
#include <string_view>

namespace koravent::room {

// The four roles of a room, each with its own link; compared as exact texts.
inline constexpr std::string_view kMediaRole = "media";
inline constexpr std::string_view kProtocolRole = "protocol";
inline constexpr std::string_view kPastorRole = "pastor";
inline constexpr std::string_view kObserverRole = "observer";

// One row of a permission matrix: which roles may send messages of `type`.
struct MessagePermission {
  std::string_view type;
  bool media;
  bool pastor;
  bool protocol;
  bool observer;
};

// Each server has its own matrix (the relay knows one message more than the LAN room).
using PermissionMatrix = std::span<const MessagePermission>;

// The room protocol's messages and who may send them, as the LAN room takes them.
inline constexpr std::array<MessagePermission, 8> kProtocolPermissions{{
    {"snapshot", true, false, false, false},
    {"heartbeat", true, true, true, true},
    {"request-snapshot", true, true, true, true},
    {"timing-request", true, true, true, false},
    {"timing-decision", true, false, false, false},
    {"operational-message", true, true, true, false},
    {"programme-reorder-request", false, true, true, false},
    {"programme-reorder-decision", true, false, false, false},
}};

// Whether a connection of `role` may send a message of `type`. Any role or type not in the
// matrix is refused.
bool role_permits_message(PermissionMatrix matrix, std::string_view role, std::string_view type);

}  // namespace koravent::room
