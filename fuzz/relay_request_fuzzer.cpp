// Parses raw bytes as a relay connection does (an 8 KiB header, a body up to 4 KiB, pipelined
// requests) and answers each through the relay's routes, the account service played by a stand-in.
//
// The input's first byte is the account service's behaviour (bits 0-1 its verdict on a
// workspace, bits 2-3 whether it answers at once, later or never, bit 4 whether it says a session
// without a workspace has ended, bits 5-7 its answer to an invitation); the second is the minutes
// that pass before each request. The rest is what the clients send. A socket upgrade or a closed
// connection ends that connection; the bytes after it are the next connection's. A link named by
// its role ("/ws/media") stands for that link of the room made last, whose tokens are random.
#include <sodium.h>

#include <array>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/json/parse.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "room/room_http.h"
#include "room/room_ids.h"
#include "services/relay/invitation_route.h"
#include "services/relay/relay_http_connection.h"
#include "services/relay/relay_routes.h"

using namespace koravent;
using namespace koravent::relay;
namespace http = boost::beast::http;

namespace {

// The dictionary's tokens are signed with this secret for this issuer and audience, and live at
// the fixed wall time.
constexpr const char* kSecret = "fuzzing-secret-of-at-least-32-bytes!";
constexpr long long kWallSeconds = 1'900'000'000;
// Small, so that an input reaches the limit of rooms with a connected operator, and the relay's
// places for viewers.
constexpr std::size_t kRoomsPerAccount = 2;
constexpr SocketLimits kSocketLimits{4, 2, 5, 2};
constexpr int kRequestLimit = 32;

// What the account service answers to an invitation, by the first byte's high bits.
const std::array<AccountServiceAnswer, 8> kInvitationAnswers{{
    {201, R"([{"invitation_id":"5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"}])"},
    {200, R"({"invitation_id":"5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"})"},
    {201, R"({"invitation_id":7})"},
    {403, R"({"message":"Only owners may invite admins."})"},
    {409, R"({"message":""})"},
    {500, "<html>"},
    {302, ""},
    {0, ""},  // unreachable
}};

struct AccountService {
  unsigned behaviour = 0;
  // Answers promised for later, given once the route has returned.
  std::vector<std::function<void()>> later;

  OrganisationVerdict verdict() const { return static_cast<OrganisationVerdict>(behaviour & 3); }
  SessionVerdict session() const {
    return (behaviour & 16) != 0 ? SessionVerdict::SignedOut : SessionVerdict::Live;
  }
  unsigned timing() const { return (behaviour >> 2) & 3; }  // 0, 1 at once; 2 later; 3 never

  void answer(std::function<void()> call) {
    if (timing() < 2) {
      call();
    } else if (timing() == 2) {
      later.push_back(std::move(call));
    }
  }
};

struct Relay {
  std::shared_ptr<AccountService> service = std::make_shared<AccountService>();
  std::shared_ptr<RelayRooms> rooms =
      std::make_shared<RelayRooms>(RelayRoomLimits{kRoomsPerAccount});
  std::shared_ptr<long long> minutes = std::make_shared<long long>(0);
  std::shared_ptr<const RelayRouteContext> context;
  // The room made last, whose links "/ws/<role>" name.
  std::optional<room::RoomCredentials> last_room;
  std::uint32_t requests = 0;

  Relay() {
    server::Clocks clocks;
    clocks.monotonic = [minutes = minutes] {
      return server::MonotonicInstant(std::chrono::minutes(*minutes));
    };
    clocks.wall = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(kWallSeconds));
    };
    RelayOptions options;
    options.secret = kSecret;
    auto route_context = std::make_shared<RelayRouteContext>();
    route_context->rooms = rooms;
    route_context->clocks = clocks;
    route_context->secret = options.secret;
    route_context->issuer = options.issuer;
    route_context->audience = options.audience;
    route_context->public_url = options.public_url;
    route_context->socket_places = std::make_shared<SocketPlaces>(kSocketLimits);
    route_context->check_organisation = [service = service](
                                            std::string, std::string,
                                            std::function<void(OrganisationVerdict)> done) {
      service->answer([verdict = service->verdict(), done = std::move(done)] { done(verdict); });
    };
    route_context->check_session = [service = service](std::string,
                                                       std::function<void(SessionVerdict)> done) {
      service->answer([verdict = service->session(), done = std::move(done)] { done(verdict); });
    };
    route_context->invitations = make_invitation_handler(
        [service = service](std::string_view, const std::string&, std::string,
                            std::function<void(Result<AccountServiceAnswer>)> done) {
          const auto& answer = kInvitationAnswers[service->behaviour >> 5];
          service->answer([answer, done = std::move(done)] {
            if (answer.status == 0) {
              done(fail("unreachable"));
            } else {
              done(answer);
            }
          });
        },
        options, clocks.wall);
    context = std::move(route_context);
  }
};

// "/ws/media" and the like: the room made last's link of that role.
void name_link(http::request<http::string_body>& request,
               const std::optional<room::RoomCredentials>& room) {
  if (!room) return;
  const std::string_view target = request.target();
  const std::pair<std::string_view, const std::string*> links[] = {
      {"/ws/media", &room->media_token},
      {"/ws/protocol", &room->protocol_token},
      {"/ws/pastor", &room->pastor_token},
      {"/ws/observer", &room->observer_token}};
  for (const auto& [name, token] : links) {
    if (target.substr(0, target.find('?')) == name) {
      request.target("/ws/" + *token + std::string(target.substr(name.size())));
      return;
    }
  }
}

// The links of a room just made, read back from its descriptor.
std::optional<room::RoomCredentials> made_room(Relay& relay, const server::HttpResponse& response) {
  if (response.result() != http::status::created) return std::nullopt;
  const auto descriptor = boost::json::parse(response.body()).as_object();
  const std::string_view socket_url = descriptor.at("mediaSocketUrl").as_string();
  const auto at = socket_url.rfind("/ws/");
  if (at == std::string_view::npos) __builtin_trap();
  auto found = relay.rooms->find(socket_url.substr(at + 4), relay.context->clocks.monotonic());
  if (!std::holds_alternative<RoomLink>(found)) __builtin_trap();  // a new room unknown by its link
  return std::get<RoomLink>(found).room->credentials();
}

// Answers one request as the connection does. An upgraded socket stays open to the input's end,
// as an operator's would.
void answer_request(Relay& relay, http::request<http::string_body> request,
                    std::vector<RelayUpgrade>& sockets) {
  name_link(request, relay.last_room);
  const auto version = request.version();
  const bool keep_alive = request.keep_alive();
  const bool creation = request.target() == "/v1/rooms";
  std::optional<RelayAnswer> answered;
  // Requests come from three clients in turn.
  const auto client =
      server::connection_source(boost::asio::ip::address_v4(0x7f000001 + relay.requests++ % 3));
  route_relay_request(relay.context, std::move(request), client, [&answered](RelayAnswer answer) {
    if (answered) __builtin_trap();  // answered twice
    answered = std::move(answer);
  });
  for (auto& later : relay.service->later) later();
  relay.service->later.clear();
  // No answer within the connection's wait is a 503.
  if (!answered) answered = relay_refusal(503);

  if (auto* upgrade = std::get_if<RelayUpgrade>(&*answered)) {
    sockets.push_back(std::move(*upgrade));
    return;
  }
  // A lost or full room's socket is accepted and closed at once: that connection is over as well.
  if (std::holds_alternative<RoomUnavailable>(*answered) ||
      std::holds_alternative<RoomFull>(*answered)) {
    return;
  }
  auto& response = std::get<server::HttpResponse>(*answered);
  if (creation) {
    if (auto made = made_room(relay, response)) relay.last_room = std::move(made);
  }
  response.version(version);
  response.keep_alive(keep_alive);
  response.prepare_payload();
  std::ostringstream out;
  out << response;
}

// Reads the next request from `rest` as the connection's parser does: the parser, with what it
// read, or the error that ends the connection (need_more when the input ends first).
boost::beast::error_code read_request(boost::asio::const_buffer& rest,
                                      http::request_parser<http::string_body>& parser) {
  parser.header_limit(server::kRequestHeaderLimit);
  parser.body_limit(kRelayBodyLimit);
  parser.eager(true);
  boost::beast::error_code error;
  // Each step takes at least one byte, so this ends within the input's length.
  while (!parser.is_done() && rest.size() > 0) {
    const auto used = parser.put(rest, error);
    rest += used;
    if (error) return error;
    if (used == 0) return http::error::need_more;
  }
  return parser.is_done() ? boost::beast::error_code() : http::error::need_more;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = sodium_init() >= 0;
  if (!ready || size < 2) return 0;
  Relay relay;
  relay.service->behaviour = data[0];
  const long long minutes_per_request = data[1];

  std::vector<RelayUpgrade> sockets;
  boost::asio::const_buffer rest(data + 2, size - 2);
  for (int number = 0; number < kRequestLimit && rest.size() > 0; ++number) {
    *relay.minutes += minutes_per_request;
    relay.rooms->tick(relay.context->clocks.monotonic());

    http::request_parser<http::string_body> parser;
    const auto error = read_request(rest, parser);
    if (error == http::error::body_limit) {
      // Told why, then closed: the rest of the body is never read.
      std::ostringstream out;
      out << relay_refusal(413);
      return 0;
    }
    if (error) return 0;  // malformed, or waiting for bytes that never come
    // A closed or upgraded connection is over: what follows is the next connection's.
    answer_request(relay, parser.release(), sockets);
  }
  return 0;
}
