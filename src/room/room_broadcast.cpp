/*
 * Fans each frame out to per-receiver queues under one mutex shared by the channel and its
 * receivers. A send appends the shared frame and wakes receivers whose last take found nothing;
 * the writer then calls take() until it answers Empty, which arms the next wake. Receivers over
 * their limits lose their backlog and stay out of later sends. Wakes run after the mutex is
 * released, so they may call back into the channel.
 */
#include "room/room_broadcast.h"

#include <algorithm>

namespace koravent::room {

// Seeing the writer take a text, or find nothing waiting, restarts the stall time. With nothing
// waiting, any one text is taken.
bool RoomBroadcast::Receiver::State::behind_with(std::size_t size, bool own,
                                                 server::MonotonicInstant now,
                                                 const RoomBacklogLimits& limits) {
  // The stall clock is read only when something is sent. With the default limits, if texts wait
  // and `taken` was first seen at 7 at time 0, a send at 29,999 ms goes on to the size limits, and
  // one at 30,000 ms answers true if it is still 7.
  if (unread.empty() || taken != taken_seen) {
    taken_seen = taken;
    taken_seen_at = now;
    if (unread.empty()) return false;
  } else if (now - taken_seen_at >= limits.stall) {
    return true;
  }
  // The count is tested before the new frame joins, the bytes with it included: at the defaults,
  // 4,096 waiting texts refuse another, while a frame that brings the bytes to exactly 4,194,304
  // still fits.
  return unread.size() >= limits.texts || unread_bytes + size > limits.bytes ||
         (own && own_bytes + size > limits.own_bytes);
}

// The caller must hold the mutex, and call the returned wake only after releasing it. Clearing
// `waiting` keeps a later send from waking this receiver again.
std::shared_ptr<const std::function<void()>> RoomBroadcast::Receiver::State::fall_behind() {
  fell_behind = true;
  unread.clear();
  unread_bytes = 0;
  own_bytes = 0;
  waiting = false;
  return wake;
}

// Owned jointly by the channel and its receivers, so a receiver can still take or close after the
// RoomBroadcast is gone.
struct RoomBroadcast::Shared {
  Shared(RoomBacklogLimits limits, std::shared_ptr<BacklogLedger> ledger)
      : limits(limits), ledger(std::move(ledger)) {}
  const RoomBacklogLimits limits;
  const std::shared_ptr<BacklogLedger> ledger;
  mutable std::mutex mutex;
  // Plain pointers are enough because close() removes a receiver from here, under the mutex,
  // before it is deleted.
  std::vector<Receiver*> receivers;
};

RoomBroadcast::RoomBroadcast(RoomBacklogLimits limits, std::shared_ptr<BacklogLedger> ledger)
    : shared_(std::make_shared<Shared>(limits, std::move(ledger))) {}

std::shared_ptr<RoomBroadcast::Receiver> RoomBroadcast::subscribe(Reader reader,
                                                                  std::function<void()> wake) {
  // The deleter closes first, so no send can reach a receiver that is being destroyed.
  std::shared_ptr<Receiver> receiver(new Receiver(shared_), [](Receiver* r) {
    r->close();
    delete r;
  });
  {
    std::lock_guard lock(shared_->mutex);
    receiver->state_.reader = reader;
    receiver->state_.wake = std::make_shared<const std::function<void()>>(std::move(wake));
    shared_->receivers.push_back(receiver.get());
  }
  if (shared_->ledger) shared_->ledger->enlist(receiver);
  return receiver;
}

std::size_t RoomBroadcast::send(RoomText text, server::MonotonicInstant now, Readers to,
                                const Receiver* sender) {
  // The frame is built, and charged to any ledger, before it is known whether anyone reads it.
  return send(make_room_frame(std::move(text), shared_->ledger), now, to, sender);
}

std::size_t RoomBroadcast::send(RoomFrame frame, server::MonotonicInstant now, Readers to,
                                const Receiver* sender) {
  std::vector<std::shared_ptr<const std::function<void()>>> to_wake;
  std::size_t delivered = 0;
  {
    std::lock_guard lock(shared_->mutex);
    // A mask of 3 reaches media and team receivers; a mask of 0 reaches the sender's receiver
    // alone.
    const auto reads = [&](const Receiver* receiver) {
      const auto& state = receiver->state_;
      return !state.fell_behind && ((to & readers(state.reader)) != 0 || receiver == sender);
    };
    // A frame that only one receiver gets is that receiver's own: nobody shares its cost.
    const bool own =
        std::count_if(shared_->receivers.begin(), shared_->receivers.end(), reads) == 1;
    for (Receiver* receiver : shared_->receivers) {
      if (!reads(receiver)) continue;
      auto& state = receiver->state_;
      // Counted before the limits are tested, so a receiver that falls behind on this frame is in
      // the answer too.
      ++delivered;
      if (state.behind_with(frame->size(), own, now, shared_->limits)) {
        // It will not catch up, so its backlog goes, and it is woken even in the middle of a
        // send so its connection can end now.
        to_wake.push_back(state.fall_behind());
        receiver->mirror_waiting();
        continue;
      }
      state.unread_bytes += frame->size();
      if (own) state.own_bytes += frame->size();
      state.unread.push_back({frame, own});
      receiver->mirror_waiting();
      // One wake covers a burst: the flag stays off until a take finds the queue empty again.
      if (state.waiting) {
        state.waiting = false;
        to_wake.push_back(state.wake);
      }
    }
  }
  // Lets go of this call's reference first, so a frame nobody kept is refunded before the ledger
  // is asked whether it is over.
  frame.reset();
  // Outside the lock, so the receivers' takes are not held up while every wake is scheduled;
  // each wake is kept alive by its own reference even if its receiver closes meanwhile.
  for (const auto& wake : to_wake) (*wake)();
  if (shared_->ledger && shared_->ledger->over()) shared_->ledger->bring_under_ceiling();
  return delivered;
}

std::size_t RoomBroadcast::receiver_count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->receivers.size();
}

void RoomBroadcast::Receiver::mirror_waiting() {
  // Relaxed order is enough because the number stands alone: no other data is read on the strength
  // of it.
  waiting_bytes_.store(state_.unread_bytes, std::memory_order_relaxed);
}

RoomBroadcast::Taken RoomBroadcast::Receiver::take() {
  std::lock_guard lock(shared_->mutex);
  if (state_.closed) return {Next::Closed};
  if (state_.fell_behind) return {Next::FellBehind};
  if (state_.unread.empty()) {
    // Set under the same lock as the emptiness test, so a text sent right after it cannot slip in
    // without a wake.
    state_.waiting = true;
    return {Next::Empty};
  }
  Unread next = std::move(state_.unread.front());
  state_.unread.pop_front();
  state_.unread_bytes -= next.frame->size();
  // Uses the flag stored at the send, since the set of receivers may have changed by now.
  if (next.own) state_.own_bytes -= next.frame->size();
  mirror_waiting();
  // This progress is what behind_with() compares to tell a slow writer from a stalled one.
  ++state_.taken;
  RoomText text = next.frame->text();
  return {Next::Text, std::move(text), std::move(next.frame)};
}

bool RoomBroadcast::Receiver::fell_behind() const {
  std::lock_guard lock(shared_->mutex);
  return state_.fell_behind;
}

bool RoomBroadcast::Receiver::holds(const RoomText& text) const {
  std::lock_guard lock(shared_->mutex);
  // Compares pointers, so an equal string held elsewhere does not match.
  return std::any_of(state_.unread.begin(), state_.unread.end(),
                     [&text](const Unread& unread) { return unread.frame->text() == text; });
}

std::size_t RoomBroadcast::Receiver::waiting_bytes() const {
  return waiting_bytes_.load(std::memory_order_relaxed);
}

void RoomBroadcast::Receiver::let_go() {
  std::shared_ptr<const std::function<void()>> wake;
  std::deque<Unread> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    // A receiver already closed or behind has nothing to give up and is not woken a second time.
    if (state_.closed || state_.fell_behind) return;
    // Released after the lock: the frames go back to the ledger as they are destroyed.
    dropped.swap(state_.unread);
    wake = state_.fall_behind();
    mirror_waiting();
  }
  dropped.clear();
  if (wake) (*wake)();
}

void RoomBroadcast::Receiver::close() {
  {
    std::lock_guard lock(shared_->mutex);
    // An explicit close is followed by another from the deleter, which must do nothing.
    if (state_.closed) return;
    state_.closed = true;
    state_.unread.clear();
    state_.unread_bytes = 0;
    state_.own_bytes = 0;
    mirror_waiting();
    // Frees what the wake captured, unless a send in progress still holds its own reference.
    state_.wake = nullptr;
    auto& receivers = shared_->receivers;
    receivers.erase(std::remove(receivers.begin(), receivers.end(), this), receivers.end());
  }
  if (shared_->ledger) shared_->ledger->leave(this);
}

}  // namespace koravent::room
