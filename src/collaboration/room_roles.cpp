#include "collaboration/room_roles.h"

#include <array>

namespace koravent::collaboration {
namespace {

struct Permission {
  std::string_view type;
  bool media;
  bool pastor;
  bool protocol;
  bool observer;
};

constexpr std::array<Permission, 8> kMatrix{{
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

bool role_permits_message(std::string_view role, std::string_view type) {
  for (const auto& row : kMatrix) {
    if (row.type != type) continue;
    if (role == kMediaRole) return row.media;
    if (role == kPastorRole) return row.pastor;
    if (role == kProtocolRole) return row.protocol;
    if (role == kObserverRole) return row.observer;
    return false;
  }
  return false;
}

}  // namespace koravent::collaboration
