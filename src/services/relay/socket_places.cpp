/*
 * Counts viewer and team sockets against fixed limits and hands out a Place for each one taken. A
 * take checks the limits and raises the total and the per-client or per-account count under one
 * lock; the Place lowers the same two when it is given back, destroyed or assigned over. The
 * counts sit in a block shared by the counter and its places, so either may go first.
 */
#include "services/relay/socket_places.h"

#include <algorithm>

namespace koravent::relay {

// The mutex guards every count here. `viewers` is the sum of viewers_by_client and `team` the sum
// of team_by_account, so each pair must change under the same lock.
struct SocketPlaces::Place::Shared {
  explicit Shared(SocketLimits limits) : limits(limits) {}
  const SocketLimits limits;
  mutable std::mutex mutex;
  std::size_t viewers = 0;
  std::size_t team = 0;
  // Only clients and accounts holding places.
  std::unordered_map<server::ConnectionSource, std::size_t> viewers_by_client;
  std::unordered_map<std::string, std::size_t> team_by_account;

  bool shared_place_free() const { return viewers + team < limits.viewers_and_team; }
};

namespace {

// Takes one of the key's places; false when it holds `limit` already.
template <class Key>
bool take_from(std::unordered_map<Key, std::size_t>& counts, const Key& key, std::size_t limit) {
  // Looks before counting, so a refusal at a limit of 0 leaves no empty entry behind.
  const auto found = counts.find(key);
  if (found != counts.end() && found->second >= limit) return false;
  ++counts[key];
  return true;
}

template <class Key>
void give_back_to(std::unordered_map<Key, std::size_t>& counts, const Key& key) {
  const auto found = counts.find(key);
  if (found != counts.end() && --found->second == 0) counts.erase(found);
}

}  // namespace

std::size_t kept_from_viewers(std::size_t sockets) {
  // Rounds up: 20'000 sockets keep 2'000 and 11 keep 2.
  return std::max<std::size_t>(1, (sockets + 9) / 10);
}

std::size_t kept_for_operators(std::size_t sockets) {
  return std::max<std::size_t>(1, (sockets + 19) / 20);
}

SocketLimits socket_limits(std::size_t sockets, std::size_t viewers_per_address,
                           std::size_t team_per_account) {
  // The sizes are unsigned, so the comparison keeps a tiny relay from wrapping round. One socket
  // leaves 0 open to viewers and team, while 20'000 leave 18'000 for viewers and 19'000 for both
  // together.
  const auto open_to = [sockets](std::size_t kept) { return sockets > kept ? sockets - kept : 0; };
  return {open_to(kept_from_viewers(sockets)), viewers_per_address,
          open_to(kept_for_operators(sockets)), team_per_account};
}

// Moving the shared pointer empties `other`, so its destructor gives nothing back and the place is
// counted once.
SocketPlaces::Place::Place(Place&& other) noexcept
    : shared_(std::move(other.shared_)),
      client_(other.client_),
      account_(std::move(other.account_)) {}

SocketPlaces::Place& SocketPlaces::Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    // The place held so far goes back first, or its count would never fall. Without the
    // self-check, assigning a place to itself would give it up.
    give_back();
    shared_ = std::move(other.shared_);
    client_ = other.client_;
    account_ = std::move(other.account_);
  }
  return *this;
}

SocketPlaces::Place::~Place() {
  give_back();
}

void SocketPlaces::Place::give_back() noexcept {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    // A set client marks a viewer's place; without one it is a team socket's.
    if (client_) {
      --shared_->viewers;
      give_back_to(shared_->viewers_by_client, *client_);
    } else {
      --shared_->team;
      give_back_to(shared_->team_by_account, account_);
    }
  }
  // Released after the lock has ended: this may be the last owner, and the mutex must not be
  // destroyed while it is held.
  shared_.reset();
}

SocketPlaces::SocketPlaces(SocketLimits limits)
    : shared_(std::make_shared<Place::Shared>(limits)) {}

std::optional<SocketPlaces::Place> SocketPlaces::take_viewer(
    const server::ConnectionSource& client) {
  std::lock_guard lock(shared_->mutex);
  // take_from comes last because it counts as it checks. Were it earlier, a refusal by another
  // limit would leave the client with a place nobody gives back.
  if (shared_->viewers >= shared_->limits.viewers || !shared_->shared_place_free() ||
      !take_from(shared_->viewers_by_client, client, shared_->limits.viewers_per_address)) {
    return std::nullopt;
  }
  ++shared_->viewers;
  return Place(shared_, client, {});
}

std::optional<SocketPlaces::Place> SocketPlaces::take_team(const std::string& account) {
  std::lock_guard lock(shared_->mutex);
  // Team sockets have no total of their own, so they may also fill the places viewers leave free.
  if (!shared_->shared_place_free() ||
      !take_from(shared_->team_by_account, account, shared_->limits.team_per_account)) {
    return std::nullopt;
  }
  ++shared_->team;
  return Place(shared_, std::nullopt, account);
}

std::size_t SocketPlaces::viewers() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->viewers;
}

std::size_t SocketPlaces::team() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->team;
}

}  // namespace koravent::relay
