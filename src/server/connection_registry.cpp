#include "server/connection_registry.h"

#include <vector>

namespace koravent::server {
namespace {

namespace ip = boost::asio::ip;

bool from_this_computer(const ConnectionSource& source) {
  return source.is_v4_mapped() && ip::make_address_v4(ip::v4_mapped, source).is_loopback();
}

}  // namespace

bool ConnectionRegistry::address_has_share(const ConnectionSource& source) const {
  const auto waiting = waiting_by_source_.find(source);
  if (waiting != waiting_by_source_.end() && waiting->second >= limits_.waiting_per_address) {
    return false;
  }
  const auto open = open_by_source_.find(source);
  return open == open_by_source_.end() || open->second < limits_.per_address;
}

// Frees the places of the address's own refused sockets, oldest first, until the address has
// its share again; the caller shuts `given_up` down, outside the lock. False when it still has
// not.
bool ConnectionRegistry::free_share_of(const ConnectionSource& source,
                                       std::vector<std::shared_ptr<Member>>& given_up) {
  while (!address_has_share(source)) {
    const auto refused = refused_by_source_.find(source);
    if (refused == refused_by_source_.end()) return false;
    const auto found = places_.find(refused->second.begin()->second);
    given_up.push_back(found->second.member.lock());
    erase(found);
  }
  return true;
}

bool ConnectionRegistry::has_place_for(const ConnectionSource& source) const {
  if (places_.size() >= limits_.connections) return false;
  if (from_this_computer(source)) return true;
  const std::size_t open_to_all =
      limits_.connections > limits_.reserve ? limits_.connections - limits_.reserve : 0;
  return waiting_from_outside_ < open_to_all;
}

// Whether `a` gives its place up before `b`: the one that made less progress lately, and of
// two alike the one that has waited longer.
bool ConnectionRegistry::gives_way_before(const Place& a, const Place& b) {
  if (RecentProgress::gives_way_before(a.progress, b.progress)) return true;
  if (RecentProgress::gives_way_before(b.progress, a.progress)) return false;
  return a.awaiting_since < b.awaiting_since;
}

// Of a line, the connection that gives its place up first; none when every one is receiving at
// a working pace.
const ConnectionRegistry::Place* ConnectionRegistry::least_progress(const Line& line,
                                                                    MonotonicInstant now) const {
  const Place* least = nullptr;
  for (const auto& [turn, member] : line) {
    const Place& place = places_.at(member);
    if (place.progress.working(now)) continue;
    if (least == nullptr || gives_way_before(place, *least)) least = &place;
  }
  return least;
}

// Frees the place of the socket refused longest ago, or else of the connection that made the
// least progress lately among those the newcomer may take from; the caller shuts `given_up`
// down, outside the lock. False when nobody may give a place up (every one left is upgraded,
// being answered, receiving at a working pace, or the reserve's).
bool ConnectionRegistry::free_place_for(const ConnectionSource& source,
                                        std::shared_ptr<Member>& given_up, MonotonicInstant now) {
  if (!refused_line_.empty()) {
    const auto found = places_.find(refused_line_.begin()->second);
    given_up = found->second.member.lock();
    erase(found);
    return true;
  }
  const Place* chosen = least_progress(outside_line_, now);
  if (from_this_computer(source)) {
    const Place* local = least_progress(local_line_, now);
    if (local != nullptr && (chosen == nullptr || gives_way_before(*local, *chosen))) {
      chosen = local;
    }
  }
  if (chosen == nullptr) return false;
  const auto found = places_.find(line_of(chosen->source).at(chosen->awaiting_since));
  // A member already on its way out (expired) frees its place all the same.
  given_up = found->second.member.lock();
  erase(found);
  return true;
}

bool ConnectionRegistry::admit(const std::shared_ptr<Member>& member, const ip::address& peer,
                               bool per_address_caps) {
  const ConnectionSource source = connection_source(peer);
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<Member>> given_up;
  const bool admitted = [&] {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (per_address_caps && !free_share_of(source, given_up)) return false;
    std::shared_ptr<Member> freed;
    if (!has_place_for(source) && !free_place_for(source, freed, now)) return false;
    given_up.push_back(std::move(freed));
    auto& place =
        places_.emplace(member.get(), Place{member, source, false, 0, RecentProgress(now)})
            .first->second;
    join_line(place, member.get());
    count_waiting(source);
    ++open_by_source_[source];
    return true;
  }();
  // Refused sockets given up for a newcomer that was refused all the same have lost their
  // places too: they go either way.
  for (const auto& member_given_up : given_up) {
    if (member_given_up) member_given_up->shut_down();
  }
  return admitted;
}

void ConnectionRegistry::request_read(const Member* member) {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  if (found != places_.end()) leave_line(found->second);
}

void ConnectionRegistry::awaiting_request(const Member* member) {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  if (found == places_.end() || found->second.upgraded || found->second.awaiting_since != 0) {
    return;
  }
  // Served: it waits for its next request behind everyone quiet since before.
  found->second.progress.served(std::chrono::steady_clock::now());
  join_line(found->second, member);
}

void ConnectionRegistry::progressed(const Member* member, std::size_t bytes, MonotonicInstant now) {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  if (found != places_.end()) found->second.progress.add(bytes, now);
}

bool ConnectionRegistry::upgrade(const Member* from, const std::shared_ptr<Member>& to) {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(from);
  if (found == places_.end()) return false;
  const Place waiting = found->second;
  erase(found);
  if (stopping_) return false;
  places_.emplace(to.get(), Place{to, waiting.source, true});
  ++open_by_source_[waiting.source];
  return true;
}

void ConnectionRegistry::refused(const Member* member) {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  if (found == places_.end() || !found->second.upgraded || found->second.refused_since != 0) {
    return;
  }
  found->second.refused_since = ++last_turn_;
  join_refused_line(found->second, member);
  count_waiting(found->second.source);
}

bool ConnectionRegistry::client_known(const Member* member, const ip::address& client) {
  const ConnectionSource source = connection_source(client);
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  if (found == places_.end()) return true;
  Place& place = found->second;
  if (place.source == source) return true;
  if (!address_has_share(source)) return false;
  const bool in_line = place.awaiting_since != 0;
  leave_line(place);
  leave_refused_line(place);
  if (counted_waiting(place)) forget_waiting(place.source);
  forget_open(place.source);
  place.source = source;
  if (counted_waiting(place)) count_waiting(source);
  ++open_by_source_[source];
  if (in_line) join_line(place, member);
  if (place.refused_since != 0) join_refused_line(place, member);
  return true;
}

void ConnectionRegistry::remove(const Member* member) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = places_.find(member);
  if (found != places_.end()) erase(found);
}

ConnectionRegistry::Line& ConnectionRegistry::line_of(const ConnectionSource& source) {
  return from_this_computer(source) ? local_line_ : outside_line_;
}

void ConnectionRegistry::join_line(Place& place, const Member* member) {
  place.awaiting_since = ++last_turn_;
  line_of(place.source).emplace(place.awaiting_since, member);
}

void ConnectionRegistry::leave_line(Place& place) {
  if (place.awaiting_since == 0) return;
  line_of(place.source).erase(place.awaiting_since);
  place.awaiting_since = 0;
}

void ConnectionRegistry::join_refused_line(const Place& place, const Member* member) {
  refused_line_.emplace(place.refused_since, member);
  refused_by_source_[place.source].emplace(place.refused_since, member);
}

// Leaves both lines of refused sockets; `refused_since` stays for the caller to read.
void ConnectionRegistry::leave_refused_line(const Place& place) {
  if (place.refused_since == 0) return;
  refused_line_.erase(place.refused_since);
  const auto of_source = refused_by_source_.find(place.source);
  if (of_source == refused_by_source_.end()) return;
  of_source->second.erase(place.refused_since);
  if (of_source->second.empty()) refused_by_source_.erase(of_source);
}

void ConnectionRegistry::erase(std::unordered_map<const Member*, Place>::iterator found) {
  Place& place = found->second;
  leave_line(place);
  leave_refused_line(place);
  if (counted_waiting(place)) forget_waiting(place.source);
  forget_open(place.source);
  places_.erase(found);
}

void ConnectionRegistry::forget_open(const ConnectionSource& source) {
  const auto open = open_by_source_.find(source);
  if (open != open_by_source_.end() && --open->second == 0) open_by_source_.erase(open);
}

void ConnectionRegistry::count_waiting(const ConnectionSource& source) {
  ++waiting_by_source_[source];
  if (!from_this_computer(source)) ++waiting_from_outside_;
}

void ConnectionRegistry::forget_waiting(const ConnectionSource& source) {
  const auto waiting = waiting_by_source_.find(source);
  if (waiting != waiting_by_source_.end() && --waiting->second == 0) {
    waiting_by_source_.erase(waiting);
  }
  if (!from_this_computer(source)) --waiting_from_outside_;
}

std::size_t ConnectionRegistry::size() const {
  std::lock_guard lock(mutex_);
  return places_.size();
}

void ConnectionRegistry::shut_down_all() {
  std::vector<std::shared_ptr<Member>> live;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [key, place] : places_) {
      if (auto alive = place.member.lock()) live.push_back(std::move(alive));
    }
  }
  for (auto& member : live) member->shut_down();
}

}  // namespace koravent::server
