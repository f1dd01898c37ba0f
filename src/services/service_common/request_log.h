#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "server/http_message.h"

namespace koravent::services {

// One line per request on standard error: the client's address (behind a trusted proxy, the
// client it names), method, path without its query, status, time. Never a body, a header, a
// token or an e-mail address.
void log_request(const server::HttpRequest& request, const std::string& client, unsigned status,
                 std::chrono::steady_clock::duration took);

// The same line from the request's method and target (its query is left out; a credential in
// the path the caller hides first); `note`, when given, ends the line.
void log_request_line(std::string_view method, std::string_view path, const std::string& client,
                      unsigned status, std::chrono::steady_clock::duration took,
                      std::string_view note = {});

}  // namespace koravent::services
