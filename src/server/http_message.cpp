/*
 * Builds a complete JSON answer from a status number, a body text and an HTTP version.
 */
#include "server/http_message.h"

namespace koravent::server {

namespace http = boost::beast::http;

HttpResponse json_response(unsigned status, std::string body, unsigned version) {
  HttpResponse response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "application/json; charset=utf-8");
  response.body() = std::move(body);
  // Sets Content-Length from the body, so the body must be in place first.
  response.prepare_payload();
  return response;
}

}  // namespace koravent::server
