#include "room/backlog_ledger.h"

namespace koravent::room {

void BacklogLedger::enlist(const std::shared_ptr<Holder>& holder) {
  std::lock_guard lock(mutex_);
  holders_.emplace(holder.get(), holder);
}

void BacklogLedger::leave(const Holder* holder) noexcept {
  std::lock_guard lock(mutex_);
  holders_.erase(holder);
}

void BacklogLedger::bring_under_ceiling(std::size_t most) {
  for (std::size_t n = 0; n < most && over(); ++n) {
    std::shared_ptr<Holder> fullest;
    {
      // A holder leaves before it is destroyed, and leaving waits for this lock, so each one
      // listed is alive while it is read here. Only the chosen one is held, and let go of
      // outside the lock: its end may come with that reference's.
      std::lock_guard lock(mutex_);
      const std::weak_ptr<Holder>* chosen = nullptr;
      std::size_t most_waiting = 0;
      for (const auto& [holder, weak] : holders_) {
        const std::size_t waiting = holder->waiting_bytes();
        if (waiting > most_waiting) {
          most_waiting = waiting;
          chosen = &weak;
        }
      }
      if (chosen) fullest = chosen->lock();
    }
    // Nobody holds anything waiting: what is left is being written.
    if (!fullest) return;
    fullest->let_go();
  }
}

}  // namespace koravent::room
