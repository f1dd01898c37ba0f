#pragma once

#include <chrono>

#include "services/common/http_server.h"

namespace koravent::services {

// One line per request on standard error: method, path without its query, status, time. Never
// a body, a header, a token or an e-mail address.
void log_request(const HttpRequest& request, unsigned status,
                 std::chrono::steady_clock::duration took);

}  // namespace koravent::services
