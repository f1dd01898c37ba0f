/*
 * Keeps a sliding window of recent failures and an optional end of block for each source address,
 * in one table behind a lock. record_failure() sets the block that blocked() reads and, once it is
 * over, clears. Both take the current time from the caller.
 */
#include "lan_room/pin_attempt_limiter.h"

namespace koravent::lan_room {
namespace {

// Beyond this many remembered addresses, the ones with nothing to remember are dropped.
constexpr std::size_t kPruneAbove = 1024;

// Relies on failures being appended in time order, so it can stop at the first recent one. A
// failure exactly 60 seconds old is dropped.
void drop_old_failures(std::deque<MonotonicInstant>& failures, MonotonicInstant now) {
  while (!failures.empty() && now - failures.front() >= PinAttemptLimiter::kWindow) {
    failures.pop_front();
  }
}

}  // namespace

bool PinAttemptLimiter::blocked(std::uint32_t address, MonotonicInstant now) {
  auto table = table_.lock();
  if (!table) return true;
  auto found = table->find(address);
  if (found == table->end() || !found->second.blocked_until) return false;
  if (now < *found->second.blocked_until) return true;
  found->second.blocked_until.reset();
  return false;
}

void PinAttemptLimiter::record_failure(std::uint32_t address, MonotonicInstant now) {
  auto table = table_.lock();
  if (!table) return;
  // Pruning comes before the lookup, so the reference taken below cannot point at an erased entry.
  if (table->size() > kPruneAbove) forget_stale(*table, now);
  auto& attempts = (*table)[address];
  drop_old_failures(attempts.failures, now);
  attempts.failures.push_back(now);
  if (attempts.failures.size() >= kFailuresAllowed) {
    // The tenth failure turns the window into a block: with one failure a second from 0 to 9, the
    // address is refused until second 69, and counting starts again from nothing.
    attempts.failures.clear();
    attempts.blocked_until = now + kBlockFor;
  }
}

void PinAttemptLimiter::forget_stale(Table& table, MonotonicInstant now) {
  for (auto entry = table.begin(); entry != table.end();) {
    auto& attempts = entry->second;
    drop_old_failures(attempts.failures, now);
    const bool still_blocked = attempts.blocked_until && now < *attempts.blocked_until;
    entry = attempts.failures.empty() && !still_blocked ? table.erase(entry) : std::next(entry);
  }
}

}  // namespace koravent::lan_room
