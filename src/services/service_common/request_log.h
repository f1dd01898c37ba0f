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

// Why a request could not be completed (every 500 says so): one line on standard error, the
// request's method and path, and the cause on one line, cut at 300 bytes. The cause names what
// failed (an exception's text, a database's state and message), never a body or a token.
void log_failure(const server::HttpRequest& request, std::string_view cause);
// The same where the request is not at hand.
void log_failure(std::string_view cause);

}  // namespace koravent::services
