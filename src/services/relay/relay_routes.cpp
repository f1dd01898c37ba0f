/*
 * Answers each request to the relay by its method and path, handing the result to a callback.
 * Health, join pages and sockets are settled before the routing call returns; room creation and
 * invitations go through handlers that may answer later, so what they need is carried in their
 * callbacks. Creating a room takes three steps: the request is read and its token checked, an
 * account check gives a verdict, and only an allowing verdict reaches the room registry. Both the
 * page and the socket route start from the registry's token lookup, and a socket must also win a
 * relay place and a place in its room.
 */
#include "services/relay/relay_routes.h"

#include <boost/beast/http/field.hpp>
#include <boost/json/serialize.hpp>

#include "room/join_page.h"
#include "room/room_roles.h"
#include "room/socket_handshake.h"
#include "server/http_text.h"
#include "services/relay/relay_descriptor.h"
#include "services/relay/room_creation_request.h"

namespace koravent::relay {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kHealthBody = R"({"service":"relay","status":"available"})";
constexpr std::string_view kInvitationsPath = "/v1/team/invitations";

server::HttpResponse json_answer(unsigned status, std::string body) {
  return server::json_response(status, std::move(body));
}

// The message goes through the JSON serialiser, so quotes or backslashes in it are escaped and
// cannot break the body.
server::HttpResponse refusal(unsigned status, std::string_view message) {
  return json_answer(status, boost::json::serialize(boost::json::object{{"message", message}}));
}

// General texts for refusals known by their status alone. Statuses not listed, such as the 503 of
// an unavailable account check, share the last one.
std::string_view refusal_message(unsigned status) {
  switch (status) {
    case 400:
      return "The room request is malformed.";
    case 401:
      return "Sign in again to open a room.";
    case 403:
      return "This account may not open rooms for this workspace.";
    case 404:
      return "Not found.";
    case 413:
      return "The request is too large.";
    case 429:
      return kAccountRoomsFullText;
    default:
      return "Rooms cannot be opened right now.";
  }
}

server::HttpResponse create_room(const RelayRouteContext& context, const RoomCreation& creation) {
  // Rooms are timed by the monotonic clock, so setting the system's clock does not shorten or
  // stretch their lives. The token check in open_room takes the wall clock instead.
  auto created =
      context.rooms->create(creation.account, creation.feature, context.clocks.monotonic());
  if (const auto* refused = std::get_if<CreationRefusal>(&created)) return relay_refusal(*refused);
  const auto& room = std::get<std::shared_ptr<RelayRoom>>(created);
  return json_answer(201, boost::json::serialize(relay_room_descriptor(
                              room->id(), room->credentials(), context.public_url)));
}

// The status a verdict refuses a room with, or 0 when it allows it.
unsigned refusal_status(SessionVerdict verdict) {
  switch (verdict) {
    case SessionVerdict::Live:
      return 0;
    case SessionVerdict::SignedOut:
      return 401;
    case SessionVerdict::Unavailable:
      break;
  }
  // Reached by every verdict that has no return of its own, so an unclear word from the account
  // service refuses the room instead of opening it.
  return 503;
}

unsigned refusal_status(OrganisationVerdict verdict) {
  switch (verdict) {
    case OrganisationVerdict::Allowed:
      return 0;
    case OrganisationVerdict::SignedOut:
      return 401;
    case OrganisationVerdict::Forbidden:
      return 403;
    case OrganisationVerdict::Unavailable:
      break;
  }
  return 503;
}

// Every creation waits for the account service's word: on the caller's role when a workspace is
// named, else on the caller's session (signed out, revoked).
void open_room(const std::shared_ptr<const RelayRouteContext>& context,
               const room::RoomRequest& request, const AnswerRelayRequest& answer) {
  auto read = read_room_creation(request, TokenCheck{context->secret, context->issuer,
                                                     context->audience, context->clocks.wall()});
  if (const auto* refused = std::get_if<CreationRefusal>(&read)) {
    answer(relay_refusal(*refused));
    return;
  }
  auto creation = std::get<RoomCreation>(std::move(read));
  // The token and the workspace are copied out before the creation is moved into the callback
  // below, which would leave them empty here.
  auto token = creation.token;
  auto organisation = creation.organisation;
  // The one end of all three branches below: 0 creates the room, any other number is the refusal's
  // status. It holds its own copies of the context pointer, the creation and the answer, because
  // the verdict may arrive after open_room has returned.
  auto settle = [context, creation = std::move(creation), answer](unsigned refused) {
    answer(refused == 0 ? create_room(*context, creation) : relay_refusal(refused));
  };
  if (organisation) {
    context->check_organisation(std::move(token), std::move(*organisation),
                                [settle = std::move(settle)](OrganisationVerdict verdict) {
                                  settle(refusal_status(verdict));
                                });
  } else if (context->check_session) {
    context->check_session(std::move(token), [settle = std::move(settle)](SessionVerdict verdict) {
      settle(refusal_status(verdict));
    });
  } else {
    // With nobody to ask about the session, the room is refused with 503 rather than opened
    // unchecked.
    settle(refusal_status(SessionVerdict::Unavailable));
  }
}

// A role link's page: the join page without the PIN step, since the link's token is the whole
// credential.
server::HttpResponse join_page(const RelayRouteContext& context, const room::RoomRequest& request,
                               const std::string& token) {
  auto found = context.rooms->find(token, context.clocks.monotonic());
  if (const auto* refused = std::get_if<LinkRefusal>(&found)) {
    // The flag tells a link whose room has ended or expired (410) from one that no room has (404).
    return room::join_link_refusal(request, refused->status == 410);
  }
  const auto& link = std::get<RoomLink>(found);
  return room::join_page_response(request, link.room->id(), token, link.role, room::JoinMode::link);
}

// A viewer's or team socket's place among the relay's, or nothing when theirs are all taken;
// the operator needs none (the places kept for operators are theirs).
std::optional<SocketPlaces::Place> relay_place(const RelayRouteContext& context,
                                               const RoomLink& link,
                                               const server::ConnectionSource& client) {
  // An empty Place still counts as success and takes nothing from the relay's stock; only an empty
  // optional means that no place was free.
  if (link.role == room::kMediaRole || !context.socket_places) return SocketPlaces::Place();
  // Viewers are counted by the client they connect from, team sockets by the account that owns the
  // room, wherever they connect from.
  if (link.role == room::kObserverRole) return context.socket_places->take_viewer(client);
  return context.socket_places->take_team(link.room->account());
}

RelayAnswer open_socket(const RelayRouteContext& context, const room::RoomRequest& request,
                        const std::string& token, const server::ConnectionSource& client) {
  // A request that is not a proper handshake gets a plain HTTP answer. Past this point refusals
  // are the two types that let the connection upgrade and then close.
  if (auto refused = room::handshake_refusal(request)) return std::move(*refused);
  const auto now = context.clocks.monotonic();
  auto found = context.rooms->find(token, now);
  // Unknown and ended links get the same answer here, unlike on the join page.
  if (std::holds_alternative<LinkRefusal>(found)) return RoomUnavailable{};
  auto& link = std::get<RoomLink>(found);
  auto place = relay_place(context, link, client);
  // The relay's place comes first, and the room is not asked without one. If the room then
  // refuses, the place is not passed on and ends with this function.
  const auto socket = place ? link.room->admit(link.role, now) : std::nullopt;
  if (!socket) {
    // The room may have ended since the lookup. That is final, while a full room invites another
    // try, so the two must not be mixed up.
    if (link.room->ended()) return RoomUnavailable{};
    return RoomFull{};
  }
  // Takes over the relay place, which so lasts as long as the handler. It is built before the
  // answer below moves the room pointer out of the link.
  auto handler = std::make_shared<RelaySocketHandler>(link.room, *socket, link.role, context.clocks,
                                                      std::move(*place));
  return RelayUpgrade{room::SocketUpgrade{token, link.role}, std::move(link.room), *socket,
                      std::move(handler)};
}

}  // namespace

server::HttpResponse relay_refusal(unsigned status) {
  return refusal(status, refusal_message(status));
}

server::HttpResponse relay_refusal(const CreationRefusal& refused) {
  // A refusal's own text wins, since three limits share status 429 and each has its own sentence.
  // One without a text falls back to the general sentence for its status.
  return refused.message.empty() ? relay_refusal(refused.status)
                                 : refusal(refused.status, refused.message);
}

void route_relay_request(const std::shared_ptr<const RelayRouteContext>& context,
                         server::HttpRequest request, server::ConnectionSource client,
                         AnswerRelayRequest answer) {
  const std::string_view target = request.target();
  // Routes are matched without the query: "/health?x=1" becomes "/health". With no question mark,
  // find gives npos and the whole target is kept.
  const std::string_view path = target.substr(0, target.find('?'));
  const auto method = request.method();

  if (path == kInvitationsPath && (method == http::verb::post || method == http::verb::options)) {
    // The path is a view into the request, so it must not be used once the request has been moved
    // away.
    context->invitations(std::move(request),
                         [answer](server::HttpResponse response) { answer(std::move(response)); });
    return;
  }
  // Built from the request's header alone; the routes below do not look at its body.
  const room::RoomRequest header(request.base());
  if (path == "/v1/rooms" && method == http::verb::post) {
    open_room(context, header, answer);
    return;
  }
  if (method == http::verb::get) {
    if (path == "/health") {
      answer(json_answer(200, std::string(kHealthBody)));
      return;
    }
    // When the path yields no token, control falls through to the 404 at the end.
    if (auto token = server::single_segment_after(path, "/join/")) {
      answer(join_page(*context, header, *token));
      return;
    }
    if (auto token = server::single_segment_after(path, "/ws/")) {
      answer(open_socket(*context, header, *token, client));
      return;
    }
  }
  answer(relay_refusal(404));
}

}  // namespace koravent::relay
