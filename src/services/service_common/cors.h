#pragma once

#include <string_view>

#include "server/http_message.h"

namespace koravent::services {

// The desktop page's origin, and pages served on this machine's loopback (the browser tests'
// `vite preview` takes any free port).
bool allowed_origin(std::string_view origin);

// A preflight (OPTIONS with Access-Control-Request-Method) from an allowed origin.
bool is_preflight(const server::HttpRequest& request);
server::HttpResponse preflight_response(const server::HttpRequest& request);

// Adds the CORS headers for the request's origin when it is allowed.
void add_cors_headers(const server::HttpRequest& request, server::HttpResponse& response);

}  // namespace koravent::services
