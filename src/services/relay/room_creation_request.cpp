#include "services/relay/room_creation_request.h"

#include <cctype>

#include "room/room_ids.h"
#include "services/common/jwt.h"

namespace koravent::relay {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kBearer = "Bearer ";

// The header's one value; nothing when absent, a refusal when given twice or too long.
std::variant<std::optional<std::string_view>, CreationRefusal> single_header(
    const room::RoomRequest& request, std::string_view name, std::size_t limit, unsigned status) {
  const auto [first, last] = request.equal_range(name);
  if (first == last) return std::optional<std::string_view>{};
  if (std::next(first) != last || first->value().size() > limit) return CreationRefusal{status};
  return std::optional<std::string_view>{first->value()};
}

}  // namespace

std::variant<RoomCreation, CreationRefusal> read_room_creation(const room::RoomRequest& request,
                                                               const TokenCheck& check) {
  const auto authorization =
      single_header(request, "authorization", kBearer.size() + services::kTokenLimit, 401);
  if (const auto* refusal = std::get_if<CreationRefusal>(&authorization)) return *refusal;
  const auto header = std::get<0>(authorization);
  if (!header || header->size() <= kBearer.size() || header->substr(0, kBearer.size()) != kBearer) {
    return CreationRefusal{401};
  }
  RoomCreation creation;
  creation.token = std::string(header->substr(kBearer.size()));
  auto claims = services::verify_token(creation.token, check.secret, {check.issuer, check.audience},
                                       check.now);
  if (!claims.ok()) return CreationRefusal{401};
  const auto* subject = claims.value().if_contains("sub");
  if (subject == nullptr || !subject->is_string() || subject->get_string().empty()) {
    return CreationRefusal{401};
  }
  creation.account = std::string(subject->get_string());

  const auto feature = single_header(request, "x-koravent-feature", kRoomHeaderLimit, 400);
  if (const auto* refusal = std::get_if<CreationRefusal>(&feature)) return *refusal;
  creation.feature = std::string(std::get<0>(feature).value_or(kCollaborationFeature));
  if (creation.feature != kCollaborationFeature && creation.feature != kInternetDisplayFeature) {
    return CreationRefusal{400};
  }

  const auto organisation =
      single_header(request, "x-koravent-organisation", kRoomHeaderLimit, 400);
  if (const auto* refusal = std::get_if<CreationRefusal>(&organisation)) return *refusal;
  if (const auto given = std::get<0>(organisation); given && !given->empty()) {
    // The hyphenated form only, as the account service writes its ids.
    if (given->size() != 36 || !room::is_uuid_text(*given)) return CreationRefusal{400};
    std::string id(*given);
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    creation.organisation = std::move(id);
  }
  return creation;
}

}  // namespace koravent::relay
