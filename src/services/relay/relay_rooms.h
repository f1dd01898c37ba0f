#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "server/clocks.h"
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

// An account creates at most this many rooms in any hour.
inline constexpr std::size_t kAccountRoomsPerHour = 120;
inline constexpr std::chrono::hours kAccountRateWindow{1};

inline constexpr std::string_view kAccountRoomsFullText =
    "This account has too many open rooms. End a room, or wait for unused ones to close.";
inline constexpr std::string_view kAccountRateText =
    "This account has opened too many rooms in the last hour. Try again later.";
inline constexpr std::string_view kRelayFullText =
    "The relay has all the rooms it can hold. Try again later.";

// How many rooms the relay holds.
struct RelayRoomLimits {
  // Rooms of one account that hold a place (RelayRoom::holds_account_place): every room until
  // it ends.
  std::size_t rooms_per_account = 32;
  // Rooms that have not ended, of every account.
  std::size_t rooms = 10'000;
};

// Every room of the relay, by id, by link token and by account. An ended room that someone
// joined answers 410 on its links until 12 hours after its end; then it is forgotten. One that
// nobody ever joined is forgotten as it ends: nobody holds its links. Safe to use from any
// thread.
class RelayRooms {
 public:
  // `ledger`: the relay's count of queued bytes, which every room's frames are charged to.
  explicit RelayRooms(RelayRoomLimits limits = {},
                      std::shared_ptr<room::BacklogLedger> ledger = nullptr)
      : limits_(limits),
        ledger_(std::move(ledger)),
        live_rooms_(std::make_shared<std::atomic<std::size_t>>(0)) {}

  // A new room of the account. When the account's rooms hold all of its places, the one whose
  // operator has been gone longest (at least 30 s) ends to make way, so a restarted desktop
  // makes its room and links again at once; without such a room it is refused with 429. Also
  // 429 when the account has created 120 rooms in the last hour, or when the relay holds its
  // most rooms and none makes way; 503 when the system's random source fails. Its cost does not
  // grow with the rooms of other accounts.
  std::variant<std::shared_ptr<RelayRoom>, CreationRefusal> create(const std::string& account,
                                                                   const std::string& feature,
                                                                   server::MonotonicInstant now);
  std::variant<RoomLink, LinkRefusal> find(std::string_view token,
                                           server::MonotonicInstant now) const;
  // Ends rooms that are over (RelayRoom::over), sends snapshot requests whose second is over
  // and the keep-alives that are due, and forgets rooms ended 12 hours ago (unjoined ones at
  // once) and accounts with nothing left to count.
  void tick(server::MonotonicInstant now);
  // Rooms remembered, ended ones included.
  std::size_t size() const;

 private:
  // One account's rooms that had not ended when last looked at, and its creations of the last
  // hour, oldest first.
  struct AccountRooms {
    std::vector<std::shared_ptr<RelayRoom>> live;
    std::deque<server::MonotonicInstant> creations;
  };

  // Drops the account's ended rooms and its creations over an hour old.
  static void prune(AccountRooms& account, server::MonotonicInstant now);
  // Why the account may not create a room now, or nothing; `replaced` is then the room that
  // must end to make way, if any, already out of the account's count. Under the lock.
  std::optional<CreationRefusal> limit_reached(AccountRooms& account, server::MonotonicInstant now,
                                               std::shared_ptr<RelayRoom>& replaced);
  // Takes out of the account's rooms the one holding a place whose operator has been gone
  // longest, at least kReplaceableAfter; null when there is none.
  static std::shared_ptr<RelayRoom> take_replaceable(AccountRooms& account,
                                                     server::MonotonicInstant now);
  void forget(std::unordered_map<std::string, std::shared_ptr<RelayRoom>>::iterator room);

  const RelayRoomLimits limits_;
  const std::shared_ptr<room::BacklogLedger> ledger_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<RelayRoom>> rooms_;  // by id
  std::map<std::string, std::shared_ptr<RelayRoom>, std::less<>> by_token_;
  std::unordered_map<std::string, AccountRooms> accounts_;
  // Rooms that have not ended: each room counts itself from its creation until it ends, or
  // until it is chosen to make way for a new one.
  const std::shared_ptr<std::atomic<std::size_t>> live_rooms_;
};

// The hyphenated (8-4-4-4-12) form of a UUID written as 32 hexadecimal digits.
std::string hyphenated_uuid(std::string_view compact);

}  // namespace koravent::relay
