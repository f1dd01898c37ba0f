/*
 * Creates relay rooms within per-account and relay-wide limits, resolves link tokens to rooms, and
 * retires rooms as time passes. A creation enters the same shared room into three tables, by id,
 * by token and under its account, and one mutex guards them all. Rooms leave in steps: they end
 * and drop out of their account's list, and a tick later forgets them with their links. Work that
 * reaches a room's sockets runs after the mutex is released, on shared pointers collected under
 * it.
 */
#include "services/relay/relay_rooms.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "services/relay/relay_descriptor.h"

namespace koravent::relay {

// Puts a hyphen before the groups that start at digits 8, 12, 16 and 20; the last takes 12 digits,
// the others 4. So 00112233445566778899aabbccddeeff becomes 00112233-4455-6677-8899-aabbccddeeff.
// Fewer than 20 characters make substr throw std::out_of_range.
std::string hyphenated_uuid(std::string_view compact) {
  std::string text(compact.substr(0, 8));
  for (const std::size_t at : {8, 12, 16, 20}) {
    text += '-';
    text += compact.substr(at, at == 20 ? 12 : 4);
  }
  return text;
}

void RelayRooms::prune(AccountRooms& account, server::MonotonicInstant now) {
  std::erase_if(account.live, [](const auto& room) { return room->ended(); });
  // Creations are appended as they happen, so only the front needs looking at. One that is exactly
  // an hour old no longer counts.
  while (!account.creations.empty() && now - account.creations.front() >= kAccountRateWindow) {
    account.creations.pop_front();
  }
}

std::shared_ptr<RelayRoom> RelayRooms::take_replaceable(AccountRooms& account,
                                                        server::MonotonicInstant now) {
  auto oldest = account.live.end();
  std::optional<server::MonotonicInstant> oldest_since;
  for (auto it = account.live.begin(); it != account.live.end(); ++it) {
    // No value means the operator is not gone, so the room is passed over. With a 30 s threshold
    // and now at 125 s, a room left at 90 s (35 s ago) qualifies and one left at 100 s (25 s ago)
    // does not.
    const auto since = (*it)->operator_gone_since();
    // A room past its time holds no place: ending it would free none.
    if (since && now - *since >= kReplaceableAfter && (*it)->holds_account_place(now) &&
        (!oldest_since || *since < *oldest_since)) {
      oldest = it;
      oldest_since = since;
    }
  }
  if (oldest == account.live.end()) return nullptr;
  auto room = std::move(*oldest);
  account.live.erase(oldest);
  return room;
}

std::optional<CreationRefusal> RelayRooms::limit_reached(AccountRooms& account,
                                                         server::MonotonicInstant now,
                                                         std::shared_ptr<RelayRoom>& replaced) {
  // Pruning first keeps ended rooms and old creations from counting against the account.
  prune(account, now);
  // The rate is tested before a replacement is sought, so an account that has spent its hour's
  // creations does not lose a room for a request that is refused anyway.
  if (account.creations.size() >= kAccountRoomsPerHour)
    return CreationRefusal{429, kAccountRateText};
  const auto placed =
      std::count_if(account.live.begin(), account.live.end(),
                    [now](const auto& room) { return room->holds_account_place(now); });
  if (static_cast<std::size_t>(placed) >= limits_.rooms_per_account) {
    replaced = take_replaceable(account, now);
    if (!replaced) return CreationRefusal{429, kAccountRoomsFullText};
    // The room that makes way leaves the relay's count as the new one joins it: the count
    // does not grow, so the relay's limit has nothing to refuse.
    return std::nullopt;
  }
  if (live_rooms_->load() >= limits_.rooms) return CreationRefusal{429, kRelayFullText};
  return std::nullopt;
}

std::variant<std::shared_ptr<RelayRoom>, CreationRefusal> RelayRooms::create(
    const std::string& account, const std::string& feature, server::MonotonicInstant now) {
  auto credentials = room::make_room_credentials();
  if (!credentials.ok()) return CreationRefusal{503};
  // Braced initialisers are evaluated left to right, so the session id is read before the
  // credentials are moved away.
  auto identity = RelayRoomIdentity{hyphenated_uuid(credentials.value().session_id), account,
                                    feature, std::move(credentials.value())};

  std::shared_ptr<RelayRoom> replaced;
  std::shared_ptr<RelayRoom> room;
  {
    std::lock_guard lock(mutex_);
    // This adds an entry for a new account even if the creation is then refused; tick drops
    // entries that hold nothing.
    auto& account_rooms = accounts_[account];
    if (auto refused = limit_reached(account_rooms, now, replaced)) return *refused;
    // Must come before the new room is made, which counts itself: at a limit of 10,000 the count
    // goes to 9,999 and back, not to 10,001.
    if (replaced) replaced->leave_live_count();
    room = std::make_shared<RelayRoom>(std::move(identity), now, live_rooms_, ledger_);
    for (const auto token : room->tokens()) by_token_.emplace(token, room);
    rooms_.emplace(room->id(), room);
    account_rooms.live.push_back(room);
    account_rooms.creations.push_back(now);
  }
  // Outside the registry's lock, as the housekeeping does: ending a room tells its sockets.
  if (replaced) replaced->end(nullptr, now);
  return room;
}

std::variant<RoomLink, LinkRefusal> RelayRooms::find(std::string_view token,
                                                     server::MonotonicInstant now) const {
  std::shared_ptr<RelayRoom> room;
  {
    std::lock_guard lock(mutex_);
    const auto found = by_token_.find(token);
    if (found == by_token_.end()) return LinkRefusal{404};
    room = found->second;
  }
  // The age is checked as well as the end, because a room past its lifetime stays open until the
  // next tick ends it.
  if (room->ended() || now - room->created_at() >= kRelayRoomLifetime) return LinkRefusal{410};
  return RoomLink{room, std::string(*room->role_of(token))};
}

void RelayRooms::forget(
    std::unordered_map<std::string, std::shared_ptr<RelayRoom>>::iterator room) {
  // Links go first: the tokens are read from the room, which erasing its entry may destroy. The
  // caller holds the lock.
  for (const auto token : room->second->tokens()) {
    if (const auto link = by_token_.find(token); link != by_token_.end()) by_token_.erase(link);
  }
  rooms_.erase(room);
}

void RelayRooms::tick(server::MonotonicInstant now) {
  std::vector<std::shared_ptr<RelayRoom>> live;
  {
    std::lock_guard lock(mutex_);
    for (auto it = rooms_.begin(); it != rooms_.end();) {
      const auto ended_at = it->second->ended_at();
      if (ended_at && (now - *ended_at >= kRelayRoomLifetime || !it->second->joined())) {
        // Erasing invalidates the iterator to the forgotten room alone, so the next one is taken
        // beforehand.
        const auto next = std::next(it);
        forget(it);
        it = next;
        continue;
      }
      if (!ended_at) live.push_back(it->second);
      ++it;
    }
    for (auto it = accounts_.begin(); it != accounts_.end();) {
      auto& account = it->second;
      prune(account, now);
      it = account.live.empty() && account.creations.empty() ? accounts_.erase(it) : std::next(it);
    }
  }
  // Outside the registry's lock: ending a room tells each of its sockets.
  for (const auto& room : live) {
    if (room->over(now)) {
      room->end(nullptr, now);
    } else {
      room->send_deferred_snapshot_request(now);
      room->keep_alive(now);
    }
  }
}

std::size_t RelayRooms::size() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

}  // namespace koravent::relay
