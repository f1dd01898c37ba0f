/*
 * Decides what a room's server answers, without touching a socket: a request becomes either a
 * finished response or a token and role for the caller to upgrade with. The path is matched first,
 * then the method, and only then does a handler read the room's state. Both token routes look the
 * token up in the same map; the page needs nothing more, while the socket also needs the PIN.
 */
#include "lan_room/room_routes.h"

#include <boost/beast/http/field.hpp>

#include "lan_room/shared_room.h"
#include "room/socket_handshake.h"

namespace koravent::lan_room {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kHealthBody =
    R"({"dravemil":"collaboration","protocolVersion":1,"status":"available"})";
constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

HttpResponse respond(const RoomRequest& request, http::status status, std::string_view body = {},
                     std::string_view content_type = {}) {
  HttpResponse response(status, request.version());
  if (!content_type.empty()) response.set(http::field::content_type, content_type);
  response.body() = std::string(body);
  response.keep_alive(request.keep_alive());
  // Must follow the body: it sets the Content-Length from the body's size.
  response.prepare_payload();
  return response;
}

bool window_over(const RoomServerState& state) {
  // The end instant itself already counts as over. expires_at was taken from this same clock, so
  // the two can be compared.
  return state.clocks->monotonic() >= state.expires_at;
}

const std::string* role_of(const RoomServerState& state, std::string_view token) {
  // The transparent comparator finds a string_view without building a string. The returned pointer
  // refers into the map, so it is good only while the state keeps that map alive; null means an
  // unknown token.
  auto found = state.role_tokens->find(token);
  return found == state.role_tokens->end() ? nullptr : &found->second;
}

// Every byte pair is combined, with no early exit, so the time taken does not tell how much
// of a guess was right.
bool pin_matches(std::string_view given, std::string_view pin) {
  // Also keeps given[i] in range in the loop below.
  if (given.size() != pin.size()) return false;
  // volatile keeps the compiler from ending the loop early once a difference is known.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < pin.size(); ++i) {
    // Bits are only ever added: '1' against '3' gives 0x31 ^ 0x33 = 2, and no later matching pair
    // can clear it.
    difference = difference | static_cast<unsigned char>(given[i] ^ pin[i]);
  }
  return difference == 0;
}

HttpResponse join_page(const RoomServerState& state, const RoomRequest& request,
                       const std::string& token) {
  // Checked before the token, so once the window has ended a known and an unknown link get the
  // same refusal.
  if (window_over(state)) return join_link_refusal(request, true);
  const std::string* role = role_of(state, token);
  if (role == nullptr) return join_link_refusal(request, false);

  return join_page_response(request, state.session_id, token, *role, JoinMode::pin);
}

RoomRouteAnswer socket_upgrade(const RoomServerState& state, const RoomRequest& request,
                               const std::string& token, std::string_view query,
                               std::uint32_t source) {
  auto join = room_join_query_from_url(query);
  if (!join) {
    return respond(request, http::status::bad_request,
                   "Failed to deserialize query string: " + join.error(), kPlainText);
  }
  // A bad query or handshake is answered before the attempt limiter is consulted, so neither costs
  // the source an attempt.
  if (auto refusal = room::handshake_refusal(request)) return std::move(*refusal);
  if (window_over(state)) return respond(request, http::status::gone);

  const auto now = state.clocks->monotonic();
  // Comes before the PIN is compared: a blocked source is refused even with the right one.
  if (state.pin_attempts->blocked(source, now)) {
    return respond(request, http::status::too_many_requests);
  }
  const std::string* role = nullptr;
  if (pin_matches(join.value().pin, state.room_pin)) role = role_of(state, token);
  // A wrong PIN and an unknown token share one answer and one recorded failure, so the reply does
  // not tell which of them was wrong.
  if (role == nullptr) {
    state.pin_attempts->record_failure(source, now);
    return respond(request, http::status::unauthorized);
  }
  return SocketUpgrade{token, *role};
}

}  // namespace

Result<RoomJoinQuery> room_join_query_from_url(std::string_view query) {
  std::optional<std::string> pin;
  for (const auto& [name, value] : form_pairs(query)) {
    if (name != "pin") continue;
    // A repeat fails even when both values are equal, so no choice between first and last is ever
    // made.
    if (pin) return fail("duplicate field `pin`");
    pin = value;
  }
  if (!pin) return fail("missing field `pin`");
  return RoomJoinQuery{std::move(*pin)};
}

RoomRouteAnswer route_room_request(const RoomServerState& state, const RoomRequest& request,
                                   std::uint32_t source) {
  const std::string_view target = request.target();
  const auto question = target.find('?');
  // Without a "?" the position is npos and substr takes the whole target. "/ws/abc?pin=12" splits
  // into "/ws/abc" and "pin=12".
  const std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);

  enum class Route { Health, Join, Socket, None } route = Route::None;
  std::string token;
  if (path == "/health") {
    route = Route::Health;
  } else if (auto segment = single_segment_after(path, "/join/")) {
    route = Route::Join;
    token = std::move(*segment);
  } else if (auto segment = single_segment_after(path, "/ws/")) {
    route = Route::Socket;
    token = std::move(*segment);
  }

  // An unknown path is 404 whatever the method; 405 is kept for paths that exist, so a POST to
  // "/health" gets it, and so does a HEAD.
  if (route == Route::None) return respond(request, http::status::not_found);
  if (request.method() != http::verb::get) {
    auto response = respond(request, http::status::method_not_allowed);
    response.set(http::field::allow, "GET");
    return response;
  }
  switch (route) {
    case Route::Health:
      return respond(request, http::status::ok, kHealthBody, "application/json");
    case Route::Join:
      return join_page(state, request, token);
    case Route::Socket:
      return socket_upgrade(state, request, token, query, source);
    case Route::None:
      break;
  }
  return respond(request, http::status::not_found);
}

}  // namespace koravent::lan_room
