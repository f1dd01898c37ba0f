/*
 * Counts a server's connections by source address and decides which new ones fit. A connection is
 * admitted as waiting, may hand its place to an upgraded one, and leaves through remove(); the
 * place table and the counters change together under one mutex. The table holds weak references,
 * so it keeps no connection alive.
 */
#include "room/room_connections.h"

#include <boost/asio/ip/address_v4.hpp>
#include <vector>

namespace koravent::room {
namespace {

bool from_this_computer(std::uint32_t source) {
  return boost::asio::ip::address_v4(source).is_loopback();
}

}  // namespace

// The caller must hold the mutex.
bool RoomConnections::has_room_for(std::uint32_t source, bool per_address_caps) const {
  if (places_.size() >= limits_.connections) return false;
  if (per_address_caps) {
    const auto waiting = waiting_by_source_.find(source);
    if (waiting != waiting_by_source_.end() && waiting->second >= limits_.waiting_per_address) {
      return false;
    }
    const auto open = open_by_source_.find(source);
    if (open != open_by_source_.end() && open->second >= limits_.per_address) return false;
  }
  if (from_this_computer(source)) return true;
  // With 512 connections and a reserve of 64, waiting connections from outside stop at 448, while
  // loopback may go on to 512. A reserve as large as the total leaves outsiders none, and the test
  // avoids unsigned wraparound.
  const std::size_t open_to_all =
      limits_.connections > limits_.reserve ? limits_.connections - limits_.reserve : 0;
  return waiting_from_outside_ < open_to_all;
}

bool RoomConnections::admit(const std::shared_ptr<Member>& member, std::uint32_t source,
                            bool per_address_caps) {
  std::lock_guard lock(mutex_);
  if (stopping_ || !has_room_for(source, per_address_caps)) return false;
  places_.emplace(member.get(), Place{member, source, false});
  ++waiting_by_source_[source];
  ++open_by_source_[source];
  if (!from_this_computer(source)) ++waiting_from_outside_;
  return true;
}

bool RoomConnections::upgrade(const Member* from, const std::shared_ptr<Member>& to) {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(from);
  if (found == places_.end()) return false;
  // Copied because the erase below destroys the entry.
  const Place waiting = found->second;
  places_.erase(found);
  forget_waiting(waiting.source);
  if (stopping_) {
    // `to` gets no place, so the address's open count is given back too; otherwise it carries over
    // unchanged.
    forget_open(waiting.source);
    return false;
  }
  places_.emplace(to.get(), Place{to, waiting.source, true});
  return true;
}

void RoomConnections::remove(const Member* member) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  // After an upgrade the old member is no longer listed, so its own later removal changes no
  // count.
  if (found == places_.end()) return;
  if (!found->second.upgraded) forget_waiting(found->second.source);
  forget_open(found->second.source);
  places_.erase(found);
}

void RoomConnections::forget_open(std::uint32_t source) {
  const auto open = open_by_source_.find(source);
  // Entries go at zero, so the map holds only addresses with open connections.
  if (open != open_by_source_.end() && --open->second == 0) open_by_source_.erase(open);
}

void RoomConnections::forget_waiting(std::uint32_t source) {
  const auto waiting = waiting_by_source_.find(source);
  if (waiting != waiting_by_source_.end() && --waiting->second == 0) {
    waiting_by_source_.erase(waiting);
  }
  // Mirrors the increment in admit(), so this must run exactly once for each waiting place.
  if (!from_this_computer(source)) --waiting_from_outside_;
}

std::size_t RoomConnections::size() const {
  std::lock_guard lock(mutex_);
  return places_.size();
}

void RoomConnections::shut_down_all() {
  std::vector<std::shared_ptr<Member>> live;
  {
    std::lock_guard lock(mutex_);
    // Set under the lock that guards admission: a newcomer is either in the table already or
    // refused.
    stopping_ = true;
    for (auto& [key, place] : places_) {
      if (auto alive = place.member.lock()) live.push_back(std::move(alive));
    }
  }
  // Called without the lock, because a member that removes itself while shutting down would
  // otherwise deadlock on it. The strong references keep each member alive through its call.
  for (auto& member : live) member->shut_down();
}

}  // namespace koravent::room
