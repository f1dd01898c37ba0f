/*
 * Decides which origins may read the services' answers and writes the matching CORS headers. An
 * origin passes by exact match or as plain HTTP on loopback with an optional port. is_preflight
 * looks only at the method and the request header; the origin is judged when the answer is built,
 * so a preflight from any other origin gets a 204 without CORS headers.
 */
#include "services/service_common/cors.h"

#include <array>
#include <charconv>

namespace koravent::services {

namespace http = boost::beast::http;

namespace {

bool loopback_http(std::string_view origin) {
  constexpr std::array<std::string_view, 3> hosts{"http://127.0.0.1", "http://localhost",
                                                  "http://[::1]"};
  for (auto host : hosts) {
    if (origin.substr(0, host.size()) != host) continue;
    auto rest = origin.substr(host.size());
    if (rest.empty()) return true;
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
    unsigned port = 0;
    auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), port);
    // from_chars stops at the first character that is no digit, so the end must be reached too:
    // ":5173" passes, ":80/" and ":0" do not.
    return error == std::errc() && end == rest.data() + rest.size() && port > 0 && port < 65536;
  }
  return false;
}

}  // namespace

bool allowed_origin(std::string_view origin) {
  return origin == "koravent://localhost" || loopback_http(origin);
}

bool is_preflight(const server::HttpRequest& request) {
  return request.method() == http::verb::options &&
         request.find(http::field::access_control_request_method) != request.end();
}

server::HttpResponse preflight_response(const server::HttpRequest& request) {
  server::HttpResponse response{http::status::no_content, request.version()};
  add_cors_headers(request, response);
  if (allowed_origin(request[http::field::origin])) {
    response.set(http::field::access_control_allow_methods, "GET, POST, PATCH, OPTIONS");
    response.set(http::field::access_control_allow_headers,
                 "apikey, authorization, content-type, prefer, accept, x-client-info");
    response.set(http::field::access_control_max_age, "600");
  }
  response.prepare_payload();
  return response;
}

void add_cors_headers(const server::HttpRequest& request, server::HttpResponse& response) {
  const auto origin = request[http::field::origin];
  if (!allowed_origin(origin)) return;
  // The origin is echoed, so the answer differs by origin and Vary tells caches so. set() replaces
  // a Vary value the response already had.
  response.set(http::field::access_control_allow_origin, origin);
  response.set(http::field::vary, "Origin");
}

}  // namespace koravent::services
