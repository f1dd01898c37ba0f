#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "room/room_clocks.h"
#include "services/relay/relay_room.h"
#include "services/relay/room_creation_request.h"

namespace koravent::relay {

// A link's room and the role it opens.
struct RoomLink {
  std::shared_ptr<RelayRoom> room;
  std::string role;
};

// Why a link leads nowhere: 404 for a token no room has, 410 for an ended or expired room.
struct LinkRefusal {
  unsigned status;
};

// Every room of the relay, by id and by link token. An ended room's links answer 410 until 12
// hours after its end; then it is forgotten. Safe to use from any thread.
class RelayRooms {
 public:
  explicit RelayRooms(std::size_t rooms_per_account) : rooms_per_account_(rooms_per_account) {}

  // A new room of the account. Refused with 429 when the account already has
  // `rooms_per_account` live rooms with a connected media socket (rooms without one do not
  // count: a restarted desktop must be able to make its links again at once), with 503 when
  // the system's random source fails.
  std::variant<std::shared_ptr<RelayRoom>, CreationRefusal> create(const std::string& account,
                                                                   const std::string& feature,
                                                                   room::MonotonicInstant now);
  std::variant<RoomLink, LinkRefusal> find(std::string_view token,
                                           room::MonotonicInstant now) const;
  // Ends rooms whose 12 hours are over or whose operator has been gone 60 minutes, sends
  // snapshot requests whose second is over, and forgets rooms ended 12 hours ago.
  void tick(room::MonotonicInstant now);
  // Rooms remembered, ended ones included.
  std::size_t size() const;

 private:
  const std::size_t rooms_per_account_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<RelayRoom>> rooms_;  // by id
  std::map<std::string, std::shared_ptr<RelayRoom>, std::less<>> by_token_;
};

// The hyphenated (8-4-4-4-12) form of a UUID written as 32 hexadecimal digits.
std::string hyphenated_uuid(std::string_view compact);

}  // namespace koravent::relay
