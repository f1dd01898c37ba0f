#include "services/relay/relay_rooms.h"

#include <vector>

#include "services/relay/relay_descriptor.h"

namespace koravent::relay {

std::string hyphenated_uuid(std::string_view compact) {
  std::string text(compact.substr(0, 8));
  for (const std::size_t at : {8, 12, 16, 20}) {
    text += '-';
    text += compact.substr(at, at == 20 ? 12 : 4);
  }
  return text;
}

std::variant<std::shared_ptr<RelayRoom>, CreationRefusal> RelayRooms::create(
    const std::string& account, const std::string& feature, room::MonotonicInstant now) {
  auto credentials = room::make_room_credentials();
  if (!credentials.ok()) return CreationRefusal{503};
  auto identity = RelayRoomIdentity{hyphenated_uuid(credentials.value().session_id), account,
                                    feature, std::move(credentials.value())};

  std::lock_guard lock(mutex_);
  std::size_t operated = 0;
  for (const auto& [id, room] : rooms_) {
    if (room->account() == account && !room->ended() && room->media_connected()) ++operated;
  }
  if (operated >= rooms_per_account_) return CreationRefusal{429};
  auto room = std::make_shared<RelayRoom>(std::move(identity), now);
  for (const auto token : room->tokens()) by_token_.emplace(token, room);
  rooms_.emplace(room->id(), room);
  return room;
}

std::variant<RoomLink, LinkRefusal> RelayRooms::find(std::string_view token,
                                                     room::MonotonicInstant now) const {
  std::shared_ptr<RelayRoom> room;
  {
    std::lock_guard lock(mutex_);
    const auto found = by_token_.find(token);
    if (found == by_token_.end()) return LinkRefusal{404};
    room = found->second;
  }
  if (room->ended() || now - room->created_at() >= kRelayRoomLifetime) return LinkRefusal{410};
  return RoomLink{room, std::string(*room->role_of(token))};
}

void RelayRooms::tick(room::MonotonicInstant now) {
  std::vector<std::shared_ptr<RelayRoom>> live;
  {
    std::lock_guard lock(mutex_);
    for (auto it = rooms_.begin(); it != rooms_.end();) {
      const auto ended_at = it->second->ended_at();
      if (ended_at && now - *ended_at >= kRelayRoomLifetime) {
        for (const auto token : it->second->tokens()) {
          if (const auto link = by_token_.find(token); link != by_token_.end()) {
            by_token_.erase(link);
          }
        }
        it = rooms_.erase(it);
        continue;
      }
      if (!ended_at) live.push_back(it->second);
      ++it;
    }
  }
  // Outside the registry's lock: ending a room tells each of its sockets.
  for (const auto& room : live) {
    if (room->over(now)) {
      room->end(nullptr, now);
    } else {
      room->send_deferred_snapshot_request(now);
    }
  }
}

std::size_t RelayRooms::size() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

}  // namespace koravent::relay
