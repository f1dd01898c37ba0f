/*
 * Turns the headers of a room creation request into a RoomCreation, or into the status that
 * refuses it. The bearer token is checked first, so a request with a bad one gets 401 whatever its
 * other headers hold. The feature and organisation headers then go through one helper that tells
 * absent, single and refused apart. The first problem ends the reading.
 */
#include "services/relay/room_creation_request.h"

#include "services/relay/workspace_id.h"

namespace koravent::relay {
namespace {

namespace http = boost::beast::http;

// The header's one value; nothing when absent, a refusal when given twice or too long.
std::variant<std::optional<std::string_view>, CreationRefusal> single_header(
    const room::RoomRequest& request, std::string_view name, std::size_t limit, unsigned status) {
  const auto [first, last] = request.equal_range(name);
  if (first == last) return std::optional<std::string_view>{};
  // A repeated header is refused even when both values are equal. The range is known not to be
  // empty here, so reading the first value is valid.
  if (std::next(first) != last || first->value().size() > limit) return CreationRefusal{status};
  return std::optional<std::string_view>{first->value()};
}

}  // namespace

std::variant<RoomCreation, CreationRefusal> read_room_creation(const room::RoomRequest& request,
                                                               const TokenCheck& check) {
  const auto bearer = verified_bearer(request, check);
  if (!bearer) return CreationRefusal{401};
  RoomCreation creation;
  creation.token = bearer->token;
  creation.account = bearer->account;

  const auto feature = single_header(request, "x-koravent-feature", kRoomHeaderLimit, 400);
  if (const auto* refusal = std::get_if<CreationRefusal>(&feature)) return *refusal;
  creation.feature = std::string(std::get<0>(feature).value_or(kCollaborationFeature));
  if (creation.feature != kCollaborationFeature && creation.feature != kInternetDisplayFeature) {
    return CreationRefusal{400};
  }

  const auto organisation =
      single_header(request, "x-koravent-organisation", kRoomHeaderLimit, 400);
  if (const auto* refusal = std::get_if<CreationRefusal>(&organisation)) return *refusal;
  // An empty value leaves the organisation unset, while text that workspace_id turns down refuses
  // the whole request instead of being dropped.
  if (const auto given = std::get<0>(organisation); given && !given->empty()) {
    creation.organisation = workspace_id(*given);
    if (!creation.organisation) return CreationRefusal{400};
  }
  return creation;
}

}  // namespace koravent::relay
