/*
 * Sets what a relay socket may send by its role: the permitted message types, the largest frame
 * and the number of frames in ten seconds.
 */
#include "services/relay/relay_protocol.h"

#include <algorithm>
#include <array>

#include "room/room_frame_handler.h"

namespace koravent::relay {
namespace {

constexpr auto kMatrix = [] {
  std::array<room::MessagePermission, room::kProtocolPermissions.size() + 1> matrix{};
  std::copy(room::kProtocolPermissions.begin(), room::kProtocolPermissions.end(), matrix.begin());
  // The array is one longer than the protocol's, so this row fills the spare slot and overwrites
  // none copied.
  matrix.back() = {"session-ended", true, false, false, false};
  return matrix;
}();

}  // namespace

const room::PermissionMatrix kRelayPermissions{kMatrix};

std::size_t relay_frame_limit(std::string_view role) {
  return role == room::kObserverRole ? kViewerFrameLimit : room::kRoomFrameLimit;
}

room::RateBudget relay_rate_budget(std::string_view role) {
  return {role == room::kMediaRole ? 120u : 30u, std::chrono::seconds(10)};
}

}  // namespace koravent::relay
