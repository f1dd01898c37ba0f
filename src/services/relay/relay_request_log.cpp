/*
 * Writes the relay's request lines, cutting each target down to a path without query or link token
 * before it is logged.
 */
#include "services/relay/relay_request_log.h"

#include "services/service_common/request_log.h"

namespace koravent::relay {
namespace {

// The target with a link's token hidden.
std::string shown_path(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  for (const std::string_view route : {"/join/", "/ws/"}) {
    // "/join/abc?x=1" is shown as "/join/…"; a bare "/join/" carries no token and stays as it is.
    if (path.starts_with(route) && path.size() > route.size()) return std::string(route) + "…";
  }
  return std::string(path);
}

}  // namespace

void log_relay_request(const room::RoomRequest& request, const std::string& client, unsigned status,
                       std::chrono::steady_clock::duration took, std::string_view note) {
  services::log_request_line(request.method_string(), shown_path(request.target()), client, status,
                             took, note);
}

}  // namespace koravent::relay
