#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "room/room_frame_handler.h"
#include "room/room_http.h"
#include "server/clocks.h"
#include "server/connection_source.h"
#include "server/http_message.h"
#include "server/trusted_proxies.h"
#include "services/relay/account_checks.h"
#include "services/relay/relay_frame_handler.h"
#include "services/relay/relay_rooms.h"
#include "services/relay/socket_places.h"

namespace koravent::relay {

// What the relay's routes read and ask.
struct RelayRouteContext {
  std::shared_ptr<RelayRooms> rooms;
  server::Clocks clocks;
  // The tokens' signing secret, issuer and audience.
  std::string secret;
  std::string issuer;
  std::string audience;
  // The start of every link handed out.
  std::string public_url;
  OrganisationCheck check_organisation;
  InvitationHandler invitations;
  SessionCheck check_session;
  // The relay's places for viewer and team sockets; without it they are held only by their
  // rooms.
  std::shared_ptr<SocketPlaces> socket_places;
  // Whose word on a request's client counts (X-Forwarded-For).
  server::TrustedProxies trusted_proxies;
};

// A socket route accepted the request: the upgraded connection becomes a socket session of the
// link, with the handler that holds its place in the room.
struct RelayUpgrade {
  room::SocketUpgrade link;
  std::shared_ptr<RelayRoom> room;
  std::uint64_t socket = 0;  // its number in the room
  std::shared_ptr<RelaySocketHandler> handler;
};

// A socket route's link leads to no room (a token the relay does not know, or an ended room):
// the connection answers the upgrade and closes at once with the final close
// (refused_socket.h).
struct RoomUnavailable {};

// A socket route's link has no free place for its role now: the connection answers the upgrade
// and closes at once with the room-full close, which a page reads as "try again later".
struct RoomFull {};

using RelayAnswer = std::variant<server::HttpResponse, RelayUpgrade, RoomUnavailable, RoomFull>;
// Called once, at once or later from any thread.
using AnswerRelayRequest = std::function<void(RelayAnswer)>;

// The relay's JSON refusal of the status, with its `message`.
server::HttpResponse relay_refusal(unsigned status);
server::HttpResponse relay_refusal(const CreationRefusal& refused);

// Answers one request to the relay from `client` (server::connection_source of its address): "POST
// /v1/rooms" (after the account service's word on the caller's role in the named workspace, or
// without one on the caller's session), "POST"/"OPTIONS /v1/team/invitations" (by the invitation
// handler), "GET /join/{token}" (a role link's page), "GET /ws/{token}" (a viewer's socket takes
// one of the relay's viewer places, counted for the client, a team socket one of its room's
// account's) and "GET /health"; anything else is
// 404. Refusals are JSON with a `message`, but a link's page is refused with the LAN room's texts,
// for a browser. The answer's version and keep-alive are the connection's business.
void route_relay_request(const std::shared_ptr<const RelayRouteContext>& context,
                         server::HttpRequest request, server::ConnectionSource client,
                         AnswerRelayRequest answer);

}  // namespace koravent::relay
