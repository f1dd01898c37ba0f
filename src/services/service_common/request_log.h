#pragma once

#include <chrono>
#include <string>

#include "server/http_message.h"

namespace koravent::services {

// One line per request on standard error: the client's address (behind a trusted proxy, the
// client it names), method, path without its query, status, time. Never a body, a header, a
// token or an e-mail address.
void log_request(const server::HttpRequest& request, const std::string& client, unsigned status,
                 std::chrono::steady_clock::duration took);

}  // namespace koravent::services
