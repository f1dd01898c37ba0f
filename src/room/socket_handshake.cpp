/*
 * Checks a WebSocket upgrade request and answers the first requirement it misses with a plain-text
 * refusal. The checks run from the HTTP version through the headers to the WebSocket version, and
 * an empty result means that all of them passed. A refusal is a 400, except for the WebSocket
 * version, which gets a 426.
 */
#include "room/socket_handshake.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <string_view>

namespace koravent::room {
namespace {

namespace http = boost::beast::http;

bool has_token(const RoomRequest& request, http::field field, std::string_view token) {
  auto found = request.find(field);
  // The value is read as a comma-separated list and compared without regard to case, so
  // "keep-alive, Upgrade" contains "upgrade".
  return found != request.end() && http::token_list{found->value()}.exists(token);
}

server::HttpResponse plain_refusal(const RoomRequest& request, http::status status,
                                   std::string_view why) {
  server::HttpResponse response(status, request.version());
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = std::string(why);
  response.keep_alive(request.keep_alive());
  // Must follow the body, since the Content-Length is worked out from it.
  response.prepare_payload();
  return response;
}

}  // namespace

std::optional<server::HttpResponse> handshake_refusal(const RoomRequest& request) {
  const auto refuse = [&request](std::string_view why) {
    return plain_refusal(request, http::status::bad_request, why);
  };
  // Beast holds the version as major times ten plus minor, so 11 means HTTP/1.1.
  if (request.version() != 11) return refuse("WebSocket upgrade needs HTTP/1.1");
  if (request.find(http::field::host) == request.end()) return refuse("missing Host header");
  if (!has_token(request, http::field::connection, "upgrade")) {
    return refuse("Connection header did not include 'upgrade'");
  }
  if (!has_token(request, http::field::upgrade, "websocket")) {
    return refuse("Upgrade header did not include 'websocket'");
  }
  auto key = request.find(http::field::sec_websocket_key);
  // A 16-byte key takes 24 characters in base64, which is the longest accepted here.
  if (key == request.end() || key->value().empty() || key->value().size() > 24) {
    return refuse("Sec-WebSocket-Key header missing or malformed");
  }
  auto version = request.find(http::field::sec_websocket_version);
  if (version == request.end() || version->value() != "13") {
    auto response = plain_refusal(request, http::status::upgrade_required,
                                  "Sec-WebSocket-Version header did not include '13'");
    response.set(http::field::sec_websocket_version, "13");
    return response;
  }
  return std::nullopt;
}

}  // namespace koravent::room
