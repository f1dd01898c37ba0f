#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "room/room_http.h"

namespace koravent::relay {

// One line on standard error per request the relay answers, and per socket it turns away
// (services::log_request_line: client, method, path, status, time, and `note`). A role link's
// token is the whole credential, so a link's path shows only its route: "/join/…", "/ws/…".
void log_relay_request(const room::RoomRequest& request, const std::string& client, unsigned status,
                       std::chrono::steady_clock::duration took, std::string_view note = {});

}  // namespace koravent::relay
