/*
 * Keeps count of the request body bytes held at once and decides whether newly arrived ones fit.
 * Opening a body adds an entry and returns a Place; charges through that Place raise the totals
 * for its share, its client and, when signed in, its account, and destroying it takes them back.
 * One mutex guards the entries and all totals, which must change together. When a share is full,
 * slower bodies in it are dropped to make room, and their callbacks run after the lock is
 * released.
 */
#include "services/accounts/admission/body_budget.h"

#include <utility>
#include <vector>

namespace koravent::accounts {

BodyBudget::Place::~Place() {
  budget_->close(id_);
}

bool BodyBudget::Place::charge(std::size_t bytes, server::MonotonicInstant now) {
  return budget_->charge(id_, bytes, now);
}

void BodyBudget::Place::whole() {
  budget_->whole(id_);
}

// The Place shares ownership of the budget, so the budget must itself be owned by a shared_ptr.
// Ids only count up, so a late call cannot reach another body's entry.
std::unique_ptr<BodyBudget::Place> BodyBudget::open(Holder holder, std::function<void()> give_up,
                                                    server::MonotonicInstant now) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = ++last_id_;
  entries_.emplace(id, Entry{std::move(holder), std::move(give_up), server::RecentProgress(now)});
  return std::unique_ptr<Place>(new Place(shared_from_this(), id));
}

std::size_t BodyBudget::held(Share share) const {
  std::lock_guard lock(mutex_);
  return share == Share::signed_in ? signed_in_held_ : without_session_held_;
}

std::size_t BodyBudget::share_limit(Share share) const {
  return share == Share::signed_in ? limits_.signed_in : limits_.without_session;
}

std::size_t BodyBudget::client_part(Share share) const {
  return share == Share::signed_in ? limits_.signed_in_per_client
                                   : limits_.without_session_per_client;
}

// Call with the mutex held. Entries without bytes are passed over because dropping them would free
// nothing.
std::map<std::uint64_t, BodyBudget::Entry>::iterator BodyBudget::giving_way(
    Share share, std::uint64_t id, server::MonotonicInstant now) {
  auto chosen = entries_.end();
  for (auto at = entries_.begin(); at != entries_.end(); ++at) {
    const Entry& entry = at->second;
    if (at->first == id || entry.holder.share != share || entry.whole || entry.given_up ||
        entry.bytes == 0 || entry.progress.working(now)) {
      continue;
    }
    if (chosen == entries_.end() ||
        server::RecentProgress::gives_way_before(entry.progress, chosen->second.progress)) {
      chosen = at;
    }
  }
  return chosen;
}

// Zeroing the entry's bytes at the end lets close() release a given-up entry again without
// subtracting twice.
void BodyBudget::release(Entry& entry) {
  const Share share = entry.holder.share;
  (share == Share::signed_in ? signed_in_held_ : without_session_held_) -= entry.bytes;
  const auto client = held_by_client_.find({share, entry.holder.client});
  if (client != held_by_client_.end() && (client->second -= entry.bytes) == 0) {
    held_by_client_.erase(client);
  }
  if (share == Share::signed_in) {
    const auto account = held_by_account_.find(entry.holder.account);
    if (account != held_by_account_.end() && (account->second -= entry.bytes) == 0) {
      held_by_account_.erase(account);
    }
  }
  entry.bytes = 0;
}

bool BodyBudget::charge(std::uint64_t id, std::size_t arrived, server::MonotonicInstant now) {
  std::vector<std::function<void()>> given_up;
  bool fits = false;
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.given_up) return false;
    Entry& entry = found->second;
    entry.progress.add(arrived, now);
    const Share share = entry.holder.share;
    // A 16 MiB signed-in upload costs 32 MiB, so under the default 40 MiB account part a second
    // one at the same time fits only 4 MiB of real bytes, charged as 8.
    const std::size_t bytes = share == Share::signed_in ? arrived * kSignedInByteCost : arrived;
    const auto& client_held = held_by_client_[{share, entry.holder.client}];
    // Decided once, before anyone gives way: a body past its client's or account's own part is
    // refused without displacing others.
    const bool within_parts =
        client_held + bytes <= client_part(share) &&
        (share != Share::signed_in ||
         held_by_account_[entry.holder.account] + bytes <= limits_.signed_in_per_account);
    std::size_t& held = share == Share::signed_in ? signed_in_held_ : without_session_held_;
    // With 95 of 96 MiB held, 1 MiB arriving signed in needs 2, so bodies give way one by one
    // until the total fits or no candidate is left.
    while (within_parts && held + bytes > share_limit(share)) {
      const auto giving = giving_way(share, id, now);
      if (giving == entries_.end()) break;
      release(giving->second);
      giving->second.given_up = true;
      given_up.push_back(std::move(giving->second.give_up));
    }
    fits = within_parts && held + bytes <= share_limit(share);
    if (fits) {
      held += bytes;
      entry.bytes += bytes;
      // Looked up afresh, since release() may have erased this client's count when another of its
      // bodies gave way.
      held_by_client_[{share, entry.holder.client}] += bytes;
      if (share == Share::signed_in) held_by_account_[entry.holder.account] += bytes;
    }
    // Zero counts left by the look-ups above.
    if (const auto client = held_by_client_.find({share, entry.holder.client});
        client != held_by_client_.end() && client->second == 0) {
      held_by_client_.erase(client);
    }
    if (const auto account = held_by_account_.find(entry.holder.account);
        account != held_by_account_.end() && account->second == 0) {
      held_by_account_.erase(account);
    }
  }
  // Called outside the lock because a callback that destroyed a Place would lock the same
  // non-recursive mutex in close().
  for (auto& give_up : given_up) {
    if (give_up) give_up();
  }
  return fits;
}

void BodyBudget::whole(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found != entries_.end()) found->second.whole = true;
}

// A given-up entry stays in the map until this runs, so its later charges find the flag and are
// refused.
void BodyBudget::close(std::uint64_t id) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  release(found->second);
  entries_.erase(found);
}

}  // namespace koravent::accounts
