/*
 * Tracks live connections by address without owning them, with one mutex guarding both the map and
 * the stopping flag.
 */
#include "collaboration/room_connections.h"

#include <vector>

namespace koravent::collaboration {

bool RoomConnections::add(const std::shared_ptr<Member>& member) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  members_.emplace(member.get(), member);
  return true;
}

void RoomConnections::remove(const Member* member) {
  std::lock_guard lock(mutex_);
  members_.erase(member);
}

std::size_t RoomConnections::size() const {
  std::lock_guard lock(mutex_);
  return members_.size();
}

void RoomConnections::shut_down_all() {
  // These owning pointers outlive the lock: if one is the last, its member is destroyed after the
  // mutex is free, so a destructor that calls remove() cannot deadlock.
  std::vector<std::shared_ptr<Member>> live;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [key, member] : members_) {
      if (auto alive = member.lock()) live.push_back(std::move(alive));
    }
  }
  for (auto& member : live) member->shut_down();
}

}  // namespace koravent::collaboration
