#include "collaboration/room_roles.h"

#include <array>

namespace koravent::collaboration {
namespace {

constexpr std::array<room::MessagePermission, 8> kMatrix{{
    {"snapshot", true, false, false, false},
    {"heartbeat", true, true, true, true},
    {"request-snapshot", true, true, true, true},
    {"timing-request", true, true, true, false},
    {"timing-decision", true, false, false, false},
    {"operational-message", true, true, true, false},
    {"programme-reorder-request", false, true, true, false},
    {"programme-reorder-decision", true, false, false, false},
}};

}  // namespace

const room::PermissionMatrix kLanPermissions{kMatrix};

bool role_permits_message(std::string_view role, std::string_view type) {
  return room::role_permits_message(kLanPermissions, role, type);
}

}  // namespace koravent::collaboration
