#pragma once

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <variant>

#include "room/room_http.h"
#include "services/relay/bearer_token.h"

namespace koravent::relay {

inline constexpr std::string_view kCollaborationFeature = "collaboration";
inline constexpr std::string_view kInternetDisplayFeature = "internet-display";
inline constexpr std::size_t kRoomHeaderLimit = 64;

// A creation request that passed every check of its headers.
struct RoomCreation {
  std::string token;    // verified; only it goes on to the account service
  std::string account;  // the token's `sub`
  std::string feature;
  std::optional<std::string> organisation;  // lower-case, hyphenated (8-4-4-4-12)
};

// Why a creation request is refused: 400 or 401 by its headers, 429 or 503 by the rooms.
struct CreationRefusal {
  unsigned status;
  // The JSON message when it is not the status's usual one.
  std::string_view message = {};
};

// Every Authorization problem (missing, twice, not "Bearer <token>", over 4 KiB, a token the
// shared verifier refuses or one without a `sub`) is 401. Then "x-koravent-feature" (absent is
// "collaboration") and "x-koravent-organisation" (absent or empty is none, else a hyphenated UUID):
// twice, over 64 bytes or malformed is 400.
std::variant<RoomCreation, CreationRefusal> read_room_creation(const room::RoomRequest& request,
                                                               const TokenCheck& check);

}  // namespace koravent::relay
